/*
 * Checks that CreateHeightField makes a zero-filled world sized by the render's output, and that a
 * failure at any of three points returns the host's code and leaves the field empty. Each test
 * calls it inside a simulated render through ReplayHost, where a ScratchWorld owns the result.
 * Once the render has ended, the host's call log and ledger show which worlds were made, filled
 * and given back. Faults have to be set before the render starts.
 */
#include "render/height_field.h"

#include <gtest/gtest.h>

#include "simhost/pixels/world.h"
#include "support/replay_host.h"

namespace {

using testing_support::ReplayHost;

TEST(HeightField, IsAZeroedFloatPerPixelOfTheOutputWorld) {
  ReplayHost replay;
  // An output smaller than the layer, as a smart render's requested rectangle is.
  simhost::World output(19, 7, PF_PixelFormat_ARGB128);
  const PF_Err err = replay.InRender([&](testing_support::RenderRecords& r) {
    // Pointing the context at the 19 x 7 world makes the output the only source of those numbers.
    r.context.output = output.def();
    ScratchWorld field(&r.context);
    const PF_Err created = CreateHeightField(r.context, field);
    EXPECT_EQ(created, PF_Err_NONE);
    const PF_EffectWorld* world = field.World();
    EXPECT_NE(world, nullptr);
    // A fatal ASSERT cannot be used in a lambda that returns a value, so this early return keeps
    // the null world from being dereferenced below.
    if (world == nullptr) {
      return created;
    }
    EXPECT_EQ(world->width, 19);
    EXPECT_EQ(world->height, 7);
    // The output is ARGB128, yet the field is ARGB32: its four bytes per pixel hold exactly one
    // float.
    EXPECT_EQ(simhost::World::FormatOf(*world), PF_PixelFormat_ARGB32);
    // The host leaves a world it need not clear full of non-zero bytes.
    const testing_support::Heights heights = testing_support::CopyHeights(*world);
    for (float h : heights.values) {
      EXPECT_EQ(h, 0.0f);
    }
    return created;
  });
  ASSERT_EQ(err, PF_Err_NONE);

  simhost::InstrumentedHost& host = replay.host();
  const auto made = host.log().Of("PF_NewWorld");
  // One world and one fill over the whole of it: the zeros read above come from that single fill.
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].ints, (std::vector<int64_t>{19, 7, 0, PF_PixelFormat_ARGB32}));
  const auto fills = host.log().Of("fill");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].text, "whole");
  EXPECT_EQ(fills[0].ints, (std::vector<int64_t>{0, 0, 0, 0}));
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

TEST(HeightField, FailuresReturnTheHostsCodeAndHoldNoWorld) {
  enum class Failing { kAllocation, kCreation, kFill };
  struct FailureCase {
    const char* name;
    Failing failing;
    PF_Err code;
    int worlds_made;
  };
  // Only the fill case has a world to give back, as the other two fail before one exists. Its code
  // 12345 shows that the host's number is passed on unchanged.
  const FailureCase cases[] = {
      {"allocation", Failing::kAllocation, PF_Err_OUT_OF_MEMORY, 0},
      {"creation", Failing::kCreation, PF_Err_INTERNAL_STRUCT_DAMAGED, 0},
      {"fill", Failing::kFill, 12345, 1},
  };
  for (const FailureCase& c : cases) {
    ReplayHost replay;
    simhost::InstrumentedHost& host = replay.host();
    switch (c.failing) {
      // This fault takes no code, so the table's out-of-memory value is purely an expectation; the
      // other two inject the code they expect back.
      case Failing::kAllocation:
        host.faults().FailWorldAllocation();
        break;
      case Failing::kCreation:
        host.faults().FailCall("PF_NewWorld", 1, c.code);
        break;
      case Failing::kFill:
        host.faults().FailCall("fill", 1, c.code);
        break;
    }
    SCOPED_TRACE(c.name);
    const PF_Err err = replay.InRender([&](testing_support::RenderRecords& r) {
      ScratchWorld field(&r.context);
      const PF_Err result = CreateHeightField(r.context, field);
      EXPECT_EQ(field.World(), nullptr);
      // Given back by the field's creation itself, not later by the scope.
      EXPECT_EQ(host.ledger().WorldsDisposed(), c.worlds_made);
      return result;
    });
    EXPECT_EQ(err, c.code);
    EXPECT_EQ(host.ledger().WorldsCreated(), c.worlds_made);
    // A failed fill is still logged, so the count is 1 there and 0 when no world was made to fill.
    EXPECT_EQ(host.log().Count("fill"), static_cast<size_t>(c.worlds_made));
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

}  // namespace
