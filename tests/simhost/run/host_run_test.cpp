// A command's records as the host builds them, the declared parameter set and its checkouts,
// the ANSI block, the host's own allocations kept out of the effect's, and several commands
// running at once on one host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "simhost/core/current_call.h"
#include "simhost/instruments/instrumented_host.h"
#include "simhost/suites/world_suite.h"
#include "support/alloc_probe.h"

namespace {

// The settings differ from one another wherever two fields could be confused (time step 2 against
// local time step 3, width 9 against height 5), so a record filled from the wrong setting fails
// here.
TEST(HostCallTest, RecordsComeFromTheSettings) {
  simhost::HostSettings settings;
  settings.time_scale = 24;
  settings.current_time = 48;
  settings.time_step = 2;
  settings.local_time_step = 3;
  settings.quality = PF_Quality_LO;
  settings.layer_width = 9;
  settings.layer_height = 5;
  settings.downsample_x = {1, 2};
  settings.downsample_y = {1, 3};
  settings.pixel_aspect_ratio = {4, 3};
  settings.pixel_format = PF_PixelFormat_ARGB64;
  // The entry point is null because no command is run: NewCall alone has to fill the records that
  // are checked below.
  simhost::InstrumentedHost host(nullptr, settings);
  auto call = host.NewCall(PF_Cmd_RENDER);
  const PF_InData& in = call->in_data;
  EXPECT_EQ(in.time_scale, 24u);
  EXPECT_EQ(in.current_time, 48);
  EXPECT_EQ(in.time_step, 2);
  EXPECT_EQ(in.local_time_step, 3);
  EXPECT_EQ(in.quality, PF_Quality_LO);
  // The layer size in in_data stays at full resolution, 9 by 5, although a downsample is set. The
  // reduction shows in the worlds, not here.
  EXPECT_EQ(in.width, 9);
  EXPECT_EQ(in.height, 5);
  EXPECT_EQ(in.version.major, 13);
  EXPECT_EQ(in.pixel_aspect_ratio.num, 4);
  EXPECT_EQ(in.effect_ref, call->effect_ref());
  // Callbacks receive just the effect_ref, so it has to lead back to the very call it was taken
  // from.
  EXPECT_EQ(simhost::Call::FromEffectRef(in.effect_ref), call.get());
  EXPECT_NE(in.pica_basicP, nullptr);
  // The downsampled layer, rounded up: 9 / 2 and 5 / 3.
  ASSERT_NE(call->output, nullptr);
  EXPECT_EQ(call->output->width, 5);
  EXPECT_EQ(call->output->height, 2);
  EXPECT_EQ(simhost::World::FormatOf(*call->output), PF_PixelFormat_ARGB64);
  EXPECT_EQ(call->param_defs[0].param_type, PF_Param_LAYER);
  // Element 0 points at the input world's own pixels, not at a copy of them. The output has to be
  // a separate buffer, or writing a result would overwrite the source still being read.
  EXPECT_EQ(call->param_defs[0].u.ld.data, call->input_world()->def()->data);
  EXPECT_NE(call->input_world()->def()->data, call->output->data);
}

TEST(HostCallTest, OnlyRenderCommandsCarryWorlds) {
  simhost::InstrumentedHost host;
  EXPECT_EQ(host.NewCall(PF_Cmd_USER_CHANGED_PARAM)->output, nullptr);
  EXPECT_EQ(host.NewCall(PF_Cmd_SMART_PRE_RENDER)->input_world(), nullptr);
  auto smart = host.NewCall(PF_Cmd_SMART_RENDER);
  // A smart render has an output world, but the output pointer stays null and params[0] carries no
  // pixels: the effect obtains both through the checkout callbacks.
  EXPECT_EQ(smart->output, nullptr);
  EXPECT_NE(smart->output_world(), nullptr);
  EXPECT_EQ(smart->param_defs[0].u.ld.data, nullptr);
}

// Parameters the effect adds during PARAMS_SETUP become elements 1.. of every later call, and a
// checkout delivers the value a test set.
TEST(HostCallTest, DeclaredParametersReachLaterCallsAndCheckouts) {
  simhost::InstrumentedHost host;
  auto setup = host.NewCall(PF_Cmd_PARAMS_SETUP);
  // The first add_param that fails ends the setup with its error, so num_params is set only once
  // both parameters are in.
  const auto declare_two = [](simhost::Call& c) -> PF_Err {
    for (const char* name : {"Drip", "Spread"}) {
      PF_ParamDef def{};
      def.param_type = PF_Param_FIX_SLIDER;
      std::strcpy(def.name, name);
      // Fixed point with 16 fractional bits: 65536 is 1.0, and the 5 * 65536 set further down is
      // 5.0.
      def.u.fd.value = 65536;
      // Index -1 appends, so the order of the names decides the numbering: "Drip" becomes
      // parameter 1 and "Spread" parameter 2.
      if (const PF_Err err = c.in_data.inter.add_param(c.in_data.effect_ref, -1, &def)) {
        return err;
      }
    }
    // The count includes the input layer at index 0: 1 layer + 2 sliders = 3, whereas
    // params().Count() below counts the added ones alone and gives 2.
    c.out_data.num_params = 3;
    return PF_Err_NONE;
  };
  EXPECT_EQ(host.Run(*setup, declare_two), PF_Err_NONE);
  ASSERT_EQ(host.params().Count(), 2);
  // Update uses the same numbering as param_defs, so 2 is "Spread". It has to come before the next
  // NewCall, whose records are expected to hold the new value.
  EXPECT_TRUE(host.params().Update(2, [](PF_ParamDef& def) { def.u.fd.value = 5 * 65536; }));

  auto render = host.NewCall(PF_Cmd_RENDER);
  ASSERT_EQ(render->param_defs.size(), 3u);
  EXPECT_STREQ(render->param_defs[1].name, "Drip");
  EXPECT_EQ(render->param_defs[2].u.fd.value, 5 * 65536);
  host.Run(*render, [](simhost::Call& c) {
    EXPECT_EQ(c.params[2], &c.param_defs[2]);
    PF_ParamDef def{};
    // Parameter 2 at time 30, step 1, scale 30. The four numbers differ enough for the log check
    // after the run to show their order.
    EXPECT_EQ(c.in_data.inter.checkout_param(c.in_data.effect_ref, 2, 30, 1, 30, &def),
              PF_Err_NONE);
    EXPECT_EQ(def.u.fd.value, 5 * 65536);
    c.in_data.inter.checkin_param(c.in_data.effect_ref, &def);
    // Index 0 is the input layer, which can be checked out like a declared parameter. The def is
    // free for reuse because the previous checkout was checked in first.
    EXPECT_EQ(c.in_data.inter.checkout_param(c.in_data.effect_ref, 0, 0, 1, 30, &def), PF_Err_NONE);
    EXPECT_EQ(def.param_type, PF_Param_LAYER);
    c.in_data.inter.checkin_param(c.in_data.effect_ref, &def);
    return PF_Err_NONE;
  });
  EXPECT_EQ(host.log().Of("checkout_param")[0].ints, (std::vector<int64_t>{2, 30, 1, 30}));
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

TEST(HostCallTest, ParameterCountDisagreeingWithTheAddedSetIsAViolation) {
  simhost::InstrumentedHost host;
  auto setup = host.NewCall(PF_Cmd_PARAMS_SETUP);
  host.Run(*setup, [](simhost::Call& c) {
    PF_ParamDef def{};
    c.in_data.inter.add_param(c.in_data.effect_ref, -1, &def);
    // One added parameter plus the layer would make 2, so 3 disagrees with what was added.
    c.out_data.num_params = 3;
    return PF_Err_NONE;
  });
  EXPECT_NE(host.ledger().Report().find("num_params 3 but 1 parameters added"), std::string::npos)
      << host.ledger().Report();
}

TEST(HostCallTest, AnsiBlockIsTheStandardLibrarys) {
  simhost::InstrumentedHost host;
  const PF_ANSICallbacks& ansi = host.utils()->ansi;
  // Every maths entry, bit for bit, at arguments where no two of the functions agree (a slot
  // wired to its neighbour's function shows), a negative root's NaN among them. The arguments
  // are read at run time, so the library computes both sides.
  const auto at_run_time = [](PF_FpLong v) {
    volatile PF_FpLong held = v;
    return static_cast<PF_FpLong>(held);
  };
  const PF_FpLong a = at_run_time(0.3), b = at_run_time(2.0), c = at_run_time(-2.0),
                  d = at_run_time(-1.5), e = at_run_time(7.5), f = at_run_time(1.5),
                  g = at_run_time(2.5);
  const struct {
    const char* name;
    PF_FpLong got, want;
  } cases[] = {{"atan", ansi.atan(a), std::atan(a)},
               {"ceil", ansi.ceil(d), std::ceil(d)},
               {"cos", ansi.cos(a), std::cos(a)},
               {"exp", ansi.exp(a), std::exp(a)},
               {"fabs", ansi.fabs(d), std::fabs(d)},
               {"floor", ansi.floor(d), std::floor(d)},
               {"log", ansi.log(a), std::log(a)},
               {"log10", ansi.log10(a), std::log10(a)},
               {"sin", ansi.sin(a), std::sin(a)},
               {"sqrt", ansi.sqrt(b), std::sqrt(b)},
               {"sqrt", ansi.sqrt(c), std::sqrt(c)},
               {"tan", ansi.tan(a), std::tan(a)},
               {"asin", ansi.asin(a), std::asin(a)},
               {"acos", ansi.acos(a), std::acos(a)},
               {"atan2", ansi.atan2(a, c), std::atan2(a, c)},
               {"fmod", ansi.fmod(e, b), std::fmod(e, b)},
               {"hypot", ansi.hypot(a, b), std::hypot(a, b)},
               {"pow", ansi.pow(f, g), std::pow(f, g)}};
  for (const auto& entry : cases) {
    // Compared as bytes because the square root of -2 is a NaN, which is unequal to itself under
    // ==. Bytes also tell -0.0 from 0.0.
    EXPECT_EQ(std::memcmp(&entry.got, &entry.want, sizeof entry.got), 0) << entry.name;
  }
  char buffer[64];
  // The return value counts the characters without the terminating zero: "QX, v1.8" is 8, two
  // spaces and "z" make 11.
  EXPECT_EQ(ansi.sprintf(buffer, "%s, v%d.%d  %c", "QX", 1, 8, 'z'), 11);
  EXPECT_STREQ(buffer, "QX, v1.8  z");
  EXPECT_EQ(ansi.strcpy(buffer, "drop"), buffer);
  EXPECT_STREQ(buffer, "drop");
}

// A host world made for the effect is the host's allocation, not the effect's: the probe sees
// only what the effect itself allocates, and an armed failure never lands in the host.
TEST(HostCallTest, TheHostsOwnAllocationsAreNotTheEffects) {
  simhost::InstrumentedHost host;
  auto call = host.NewCall(PF_Cmd_RENDER);
  alloc_probe::Scope probe;
  host.Run(*call, [&](simhost::Call& c) {
    const int64_t before = probe.allocations();
    // Armed before the host makes the world: if the host's allocation were counted, it would use
    // up the failure and the checks on the count and on Fired would fail.
    alloc_probe::FailAllocation(1);
    PF_EffectWorld world{};
    EXPECT_EQ(simhost::WorldSuite2()->PF_NewWorld(c.in_data.effect_ref, 16, 16, 1,
                                                  PF_PixelFormat_ARGB128, &world),
              PF_Err_NONE);
    EXPECT_EQ(probe.allocations(), before);
    EXPECT_FALSE(alloc_probe::Fired());
    // The effect's own allocation is the first one counted, so the failure lands here. This also
    // proves that the probe was still armed, and not merely inactive, while the world was made.
    EXPECT_THROW(new int(1), std::bad_alloc);
    EXPECT_TRUE(alloc_probe::Fired());
    simhost::WorldSuite2()->PF_DisposeWorld(c.in_data.effect_ref, &world);
    return PF_Err_NONE;
  });
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

TEST(HostCallTest, APendingCheckoutFailsLoudlyAtTheEndOfTheCall) {
  simhost::InstrumentedHost host;
  // Becomes parameter 1, the index checked out below.
  host.params().Add(PF_ParamDef{});
  auto call = host.NewCall(PF_Cmd_RENDER);
  PF_ParamDef kept{};
  host.Run(*call, [&](simhost::Call& c) {
    return c.in_data.inter.checkout_param(c.in_data.effect_ref, 1, 0, 1, 30, &kept);
  });
  // The whole list is compared, so a second violation, or a message naming another command or
  // parameter, fails as well.
  EXPECT_EQ(host.ledger().Violations(),
            std::vector<std::string>{"RENDER: parameter 1 checked out and never checked in"});
}

// Renders of several frames at once on one host: each thread sees its own call, and the shared
// ledger and log stay exact.
TEST(HostThreadTest, ConcurrentCallsKeepTheirOwnCurrentCallAndExactBalances) {
  simhost::InstrumentedHost host;
  constexpr int kThreads = 6;
  constexpr int kRounds = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&host, t] {
      for (int round = 0; round < kRounds; ++round) {
        auto call = host.NewCall(PF_Cmd_RENDER);
        // Gives each thread's calls a time of their own, which the effect passes on to progress.
        call->in_data.current_time = t;
        host.Run(*call, [](simhost::Call& c) {
          EXPECT_EQ(simhost::CurrentCall(), &c);
          const void* suite = nullptr;
          c.in_data.pica_basicP->AcquireSuite(kPFWorldSuite, 2, &suite);
          const auto* worlds = static_cast<const PF_WorldSuite2*>(suite);
          PF_EffectWorld world{};
          worlds->PF_NewWorld(c.in_data.effect_ref, 4, 4, 0, PF_PixelFormat_ARGB32, &world);
          c.in_data.utils->fill(c.in_data.effect_ref, nullptr, nullptr, &world);
          c.in_data.inter.progress(c.in_data.effect_ref, c.in_data.current_time, 10);
          // The world goes back before the suite is released, since the function that disposes of
          // it is reached through the suite's pointer.
          worlds->PF_DisposeWorld(c.in_data.effect_ref, &world);
          c.in_data.pica_basicP->ReleaseSuite(kPFWorldSuite, 2);
          return PF_Err_NONE;
        });
      }
    });
  }
  for (std::thread& thread : threads) {
    // The totals below are exact only after every thread has finished, and the threads hold the
    // host by reference, so it must outlive them.
    thread.join();
  }
  // This thread ran no command in this test, so a current call seen here would have leaked from a
  // worker.
  EXPECT_EQ(simhost::CurrentCall(), nullptr);
  // One world, one suite release and one progress call per round: 6 threads x 25 rounds = 150. A
  // lost update between threads would leave a total short.
  EXPECT_EQ(host.ledger().WorldsCreated(), kThreads * kRounds);
  EXPECT_EQ(host.ledger().Suite({kPFWorldSuite, 2}).released, kThreads * kRounds);
  EXPECT_EQ(host.log().Count("progress"), static_cast<std::size_t>(kThreads * kRounds));
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

}  // namespace
