// A scope-owned host world on the simulated host: create, re-create, release, failures, and the
// give-back at the end of the scope, also when an exception passes.
#include "host_calls/scratch_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/main_entry.h"
#include "host_calls/command_context.h"
#include "host_calls/command_guard.h"
#include "simhost/instruments/instrumented_host.h"
#include "simhost/suites/world_suite.h"
#include "support/effect_host.h"

namespace {

// Runs body with a context inside a render call of host; returns what the guarded body returns.
template <typename Body>
PF_Err WithContext(simhost::InstrumentedHost& host, Body&& body) {
  auto call = host.NewCall(PF_Cmd_RENDER);
  return host.Run(*call, [&](simhost::Call& running) {
    // The guard lies inside Run and the context inside the guard, so the context is gone, and its
    // suites released, before the call returns to the host, also when body throws.
    return RunGuarded([&] {
      CommandContext context(&running.in_data, &running.out_data, running.params.data(),
                             running.output);
      return body(context);
    });
  });
}

TEST(ScratchWorldTest, CreateHoldsAHostWorldOfTheAskedSizeAndFormat) {
  for (const PF_PixelFormat format :
       {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128}) {
    simhost::InstrumentedHost host;
    WithContext(host, [&](CommandContext& context) {
      ScratchWorld scratch(&context);
      // A new ScratchWorld holds nothing: making one asks the host for no world, and World stays
      // null until Create succeeds.
      EXPECT_EQ(scratch.World(), nullptr);
      EXPECT_EQ(scratch.pixel_format(), PF_PixelFormat_INVALID);
      EXPECT_EQ(scratch.Create(7, 5, format, true), PF_Err_NONE);
      PF_EffectWorld* world = scratch.World();
      EXPECT_NE(world, nullptr);
      // EXPECT_NE only records a failure and carries on, so this check keeps the lines below from
      // reading through a null pointer.
      if (world != nullptr) {
        EXPECT_EQ(world->width, 7);
        EXPECT_EQ(world->height, 5);
        EXPECT_EQ(simhost::World::FormatOf(*world), format);
      }
      EXPECT_EQ(scratch.pixel_format(), format);
      EXPECT_EQ(host.ledger().WorldsCreated(), 1);
      return PF_Err_NONE;
    });
    const auto made = host.log().Of("PF_NewWorld");
    ASSERT_EQ(made.size(), 1u);
    // The log keeps width, height, clear flag and format in that order, so clear being true shows
    // as 1.
    EXPECT_EQ(made[0].ints, (std::vector<int64_t>{7, 5, 1, format}));
    // The body never calls Release, so this one dispose comes from the end of the scratch world's
    // scope.
    EXPECT_EQ(host.log().Count("PF_DisposeWorld"), 1u);
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

TEST(ScratchWorldTest, ClearFalseIsHandedToTheHost) {
  simhost::InstrumentedHost host;
  WithContext(host, [&](CommandContext& context) {
    ScratchWorld scratch(&context);
    EXPECT_EQ(scratch.Create(3, 2, PF_PixelFormat_ARGB32, false), PF_Err_NONE);
    return PF_Err_NONE;
  });
  // The size is asserted first because the next line indexes the first entry.
  ASSERT_EQ(host.log().Of("PF_NewWorld").size(), 1u);
  EXPECT_EQ(host.log().Of("PF_NewWorld")[0].ints[2], 0);
}

TEST(ScratchWorldTest, CreateAgainGivesTheOldWorldBackFirst) {
  simhost::InstrumentedHost host;
  WithContext(host, [&](CommandContext& context) {
    ScratchWorld scratch(&context);
    EXPECT_EQ(scratch.Create(4, 4, PF_PixelFormat_ARGB32, true), PF_Err_NONE);
    EXPECT_EQ(scratch.Create(6, 2, PF_PixelFormat_ARGB128, false), PF_Err_NONE);
    // After the second Create only one world is held, so the object never owns more than its
    // latest one.
    EXPECT_EQ(host.worlds().Held(), 1);
    EXPECT_EQ(scratch.World()->width, 6);
    EXPECT_EQ(scratch.pixel_format(), PF_PixelFormat_ARGB128);
    EXPECT_EQ(scratch.Release(), PF_Err_NONE);
    EXPECT_EQ(scratch.World(), nullptr);
    EXPECT_EQ(host.worlds().Held(), 0);
    return PF_Err_NONE;
  });
  // The first dispose stands before the second PF_NewWorld, so the two worlds never exist
  // together. The suite is acquired once for both, and released after the last dispose. Nothing
  // follows the explicit Release, so the scope end does not dispose twice.
  EXPECT_EQ(
      host.log().Services(),
      (std::vector<std::string>{"AcquireSuite", "PF_NewWorld", "PF_DisposeWorld", "PF_NewWorld",
                                "PF_DisposeWorld", "ReleaseSuite", "MainEntry"}));
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

TEST(ScratchWorldTest, ReleaseOfAnEmptyWorldCallsNothing) {
  simhost::InstrumentedHost host;
  WithContext(host, [&](CommandContext& context) {
    ScratchWorld scratch(&context);
    EXPECT_EQ(scratch.Release(), PF_Err_NONE);
    return PF_Err_NONE;
  });
  // Not even the world suite is acquired, neither by the empty Release nor by the destructor.
  EXPECT_EQ(host.log().Services(), std::vector<std::string>{"MainEntry"});
}

TEST(ScratchWorldTest, FailedCreateHoldsNothing) {
  simhost::InstrumentedHost host;
  host.faults().FailWorldAllocation();
  WithContext(host, [&](CommandContext& context) {
    ScratchWorld scratch(&context);
    // The host's allocation error comes back as a return value, unlike a missing world suite,
    // which makes Create throw.
    EXPECT_EQ(scratch.Create(8, 8, PF_PixelFormat_ARGB32, false), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(scratch.World(), nullptr);
    EXPECT_EQ(scratch.Release(), PF_Err_NONE);
    return PF_Err_NONE;
  });
  EXPECT_EQ(host.log().Count("PF_DisposeWorld"), 0u);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

// The host's dispose error is reported, but the world counts as given back: a second release
// calls nothing, and a create after a failed release makes nothing.
TEST(ScratchWorldTest, FailedDisposeIsReportedAndTheWorldCountsAsReleased) {
  simhost::InstrumentedHost host;
  WithContext(host, [&](CommandContext& context) {
    ScratchWorld scratch(&context);
    EXPECT_EQ(scratch.Create(2, 2, PF_PixelFormat_ARGB32, true), PF_Err_NONE);
    // The 1 means the next dispose from this point on: the same line is used again below, after a
    // dispose has already been logged, and strikes the following one.
    host.faults().FailCall("PF_DisposeWorld", 1, PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(scratch.Release(), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(scratch.World(), nullptr);
    EXPECT_EQ(scratch.Release(), PF_Err_NONE);

    EXPECT_EQ(scratch.Create(2, 2, PF_PixelFormat_ARGB32, true), PF_Err_NONE);
    host.faults().FailCall("PF_DisposeWorld", 1, PF_Err_INTERNAL_STRUCT_DAMAGED);
    // Create first disposes of the 2 x 2 world. That fails, so it returns the dispose error and
    // never asks for the 3 x 3 one.
    EXPECT_EQ(scratch.Create(3, 3, PF_PixelFormat_ARGB32, true), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(scratch.World(), nullptr);
    return PF_Err_NONE;
  });
  // Three calls to Create give two new worlds, and each world is disposed of once; neither the
  // later Release nor the scope end repeats a failed dispose.
  EXPECT_EQ(host.log().Count("PF_NewWorld"), 2u);
  EXPECT_EQ(host.log().Count("PF_DisposeWorld"), 2u);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

TEST(ScratchWorldTest, ScopeEndGivesTheWorldBackAlsoWhenAnExceptionPasses) {
  for (const bool throws : {false, true}) {
    simhost::InstrumentedHost host;
    const PF_Err err = WithContext(host, [&](CommandContext& context) -> PF_Err {
      ScratchWorld scratch(&context);
      scratch.Create(5, 5, PF_PixelFormat_ARGB64, true);
      if (throws) {
        // The exception first passes the scratch world, then the context around it, so the world
        // is disposed of while the context's suites are still held. Only then does the guard turn
        // it into a code.
        throw HostError{PF_Interrupt_CANCEL};
      }
      return PF_Err_NONE;
    });
    EXPECT_EQ(err, throws ? PF_Interrupt_CANCEL : PF_Err_NONE);
    EXPECT_EQ(host.log().Count("PF_DisposeWorld"), 1u);
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

// A world suite that makes real worlds but hands each back without its pixels, and takes such a
// record back by disposing of the real world behind it.
thread_local PF_EffectWorld world_behind{};
// The real world is kept whole in world_behind, and the caller gets a copy of its record with a
// null data pointer. There is room for one such world, so a second creation before the dispose
// would lose the first.
PF_Err NewWorldWithoutPixels(PF_ProgPtr effect_ref, A_long width, A_long height,
                             PF_Boolean clear_pix, PF_PixelFormat pixel_format,
                             PF_EffectWorld* world) {
  const PF_Err err = simhost::WorldSuite2()->PF_NewWorld(effect_ref, width, height, clear_pix,
                                                         pixel_format, &world_behind);
  *world = world_behind;
  world->data = nullptr;
  return err;
}
// A record that still has pixels goes straight to the host's suite. One without pixels can only
// come from the function above, so the world kept in world_behind is disposed of in its place.
PF_Err DisposeWorldWithoutPixels(PF_ProgPtr effect_ref, PF_EffectWorld* world) {
  if (world->data != nullptr) {
    return simhost::WorldSuite2()->PF_DisposeWorld(effect_ref, world);
  }
  return simhost::WorldSuite2()->PF_DisposeWorld(effect_ref, &world_behind);
}
PF_Err PixelFormatOfAnyWorld(const PF_EffectWorld* world, PF_PixelFormat* pixel_format) {
  return simhost::WorldSuite2()->PF_GetPixelFormat(world, pixel_format);
}
const PF_WorldSuite2 kWorldSuiteWithoutPixels{&NewWorldWithoutPixels, &DisposeWorldWithoutPixels,
                                              &PixelFormatOfAnyWorld};

// A world handed back without pixels is of no use: it goes back to the host at once and the
// creation fails as a world the host could not make would, so no caller reads through it.
TEST(ScratchWorldTest, AWorldWithoutPixelsIsGivenBackAndCountsAsOutOfMemory) {
  simhost::InstrumentedHost host;
  // This takes the place of the simulated host's world suite under the same name and version, so
  // Create needs no special path to meet it.
  host.suites().Register(kPFWorldSuite, kPFWorldSuiteVersion2, &kWorldSuiteWithoutPixels);
  WithContext(host, [&](CommandContext& context) {
    ScratchWorld scratch(&context);
    EXPECT_EQ(scratch.Create(8, 8, PF_PixelFormat_ARGB32, false), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(scratch.World(), nullptr);
    // The count is already one while the scratch world is alive, so Create itself returned the
    // useless world. The same count after the call shows that neither Release nor the scope end
    // returned it again.
    EXPECT_EQ(host.log().Count("PF_DisposeWorld"), 1u);
    EXPECT_EQ(scratch.Release(), PF_Err_NONE);
    return PF_Err_NONE;
  });
  EXPECT_EQ(host.log().Count("PF_DisposeWorld"), 1u);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

// The same through a whole render: the height field cannot be had, so the render reports the
// want of memory and gives everything back.
TEST(ScratchWorldTest, ARenderWhoseHeightFieldComesWithoutPixelsEndsOutOfMemory) {
  testing_support::EffectHost host;
  host.suites().Register(kPFWorldSuite, kPFWorldSuiteVersion2, &kWorldSuiteWithoutPixels);
  EXPECT_EQ(host.Run(PF_Cmd_RENDER), PF_Err_OUT_OF_MEMORY);
  // A single dispose shows that the render stops at the first world it cannot use and makes no
  // further ones.
  EXPECT_EQ(host.log().Count("PF_DisposeWorld"), 1u);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

TEST(ScratchWorldTest, MissingWorldSuiteThrows516) {
  simhost::InstrumentedHost host;
  host.faults().MakeSuiteAbsent(kPFWorldSuite, kPFWorldSuiteVersion2);
  // Create does not return here: requesting the absent suite throws, and the guard in WithContext
  // turns that into the code expected below.
  const PF_Err err = WithContext(host, [&](CommandContext& context) {
    ScratchWorld scratch(&context);
    return scratch.Create(5, 5, PF_PixelFormat_ARGB32, true);
  });
  EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(host.log().Count("PF_NewWorld"), 0u);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

}  // namespace
