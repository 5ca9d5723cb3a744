// The host's values of the effect's controls over time: made at PF_Cmd_PARAMS_SETUP from the
// declared set, keyframed or constant, delivered by checkout_param at any time, and refused with
// a message naming the control when out of range.
#include "simhost/params/param_timelines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "entry/main_entry.h"
#include "params/param_index.h"
#include "simhost/instruments/instrumented_host.h"
#include "simhost/params/param_text.h"

namespace {

using simhost::ChoiceName;
using simhost::Keyframe;
using simhost::LayerPoint;
using simhost::ParamError;
using simhost::Rgba;

// Time units per second: time 15 at this scale is half a second and time 30 is one second.
constexpr A_u_long kScale = 30;

// A host holding a fresh instance of the effect on a 200 x 100 layer.
class InstanceTest : public testing::Test {
 protected:
  // The layer size and time scale are set before PF_Cmd_PARAMS_SETUP runs because the controls'
  // defaults are worked out then: 25% of a 200-pixel width becomes 50. The check is an EXPECT
  // because ASSERT macros return from the function, which a constructor does not allow.
  InstanceTest() {
    host_.settings().layer_width = 200;
    host_.settings().layer_height = 100;
    host_.settings().time_scale = kScale;
    EXPECT_EQ(host_.Run(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  }
  simhost::ParamStore& params() { return host_.params(); }
  // Returns a copy of the definition, so a test can keep it across later checkouts. One downsample
  // factor serves both axes.
  PF_ParamDef Checkout(PF_ParamIndex index, A_long time, A_u_long scale = kScale,
                       PF_RationalScale downsample = {1, 1}) {
    return *params().ValueAt(index, time, 1, scale, downsample, downsample);
  }
  // Turns a refusal into text that can be compared: the message of the ParamError, or "accepted"
  // when nothing was thrown. Any other exception passes through and fails the test.
  std::string RefusalOf(const std::function<void()>& set) {
    try {
      set();
    } catch (const ParamError& error) {
      return error.what();
    }
    return "accepted";
  }

  // GoogleTest builds a new fixture for each test, so values set in one test do not reach the
  // next.
  simhost::InstrumentedHost host_{&MainEntry};
};

TEST_F(InstanceTest, AnimatedControlsMoveLinearlyAndPopupsHold) {
  // One second from 1 to 4, so time 15 gives 1 + 0.5 x 3 = 2.5. Before the first keyframe and
  // after the last, the nearest one holds.
  params().SetKeyframes("Drip Rate", {{0, 1.0}, {30, 4.0}}, kScale);
  // The first keyframe is at 30, so every earlier time gives -45. Time 45 is halfway to 135: -45 +
  // 0.5 x 180 = 45.
  params().SetKeyframes("Light Direction", {{30, -45.0}, {60, 135.0}}, kScale);
  // Both coordinates move by the same fraction. At time 15, a quarter of the way, x is 15 and y is
  // 10 + 0.25 x 30 = 17.5.
  params().SetKeyframes("Light Position", {{0, LayerPoint{0, 10}}, {60, LayerPoint{60, 40}}},
                        kScale);
  // Red rises while green falls, so swapped channels would show at either end. Blue stays at 0.5,
  // which is 127.5 of 255 and rounds up to 128.
  params().SetKeyframes("Light Color", {{0, Rgba(0, 1, 0.5f)}, {30, Rgba(1, 0, 0.5f)}}, kScale);
  struct Case {
    A_long time;
    A_u_long scale;
    // Expected values are 16.16 fixed point: 1 << 16 is 1.0, and 0x28000 is 2.5.
    PF_Fixed drip_rate;
    PF_Fixed direction;
    PF_Fixed x, y;
    PF_Pixel red_green;  // alpha, red, green, blue
  };
  const Case cases[] = {
      {-30, kScale, 1 << 16, -45 << 16, 0, 10 << 16, {255, 0, 255, 128}},
      {0, kScale, 1 << 16, -45 << 16, 0, 10 << 16, {255, 0, 255, 128}},
      {15, kScale, 0x28000, -45 << 16, 15 << 16, 0x118000, {255, 128, 128, 128}},
      // Half a second counted in another time scale is the same instant.
      {500, 1000, 0x28000, -45 << 16, 15 << 16, 0x118000, {255, 128, 128, 128}},
      {30, kScale, 4 << 16, -45 << 16, 30 << 16, 25 << 16, {255, 255, 0, 128}},
      {45, kScale, 4 << 16, 45 << 16, 45 << 16, 0x208000, {255, 255, 0, 128}},
      {90, kScale, 4 << 16, 135 << 16, 60 << 16, 40 << 16, {255, 255, 0, 128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.time) + "/" + std::to_string(c.scale));
    EXPECT_EQ(Checkout(kParamDripRate, c.time, c.scale).u.fd.value, c.drip_rate);
    EXPECT_EQ(Checkout(kParamLightDirection, c.time, c.scale).u.ad.value, c.direction);
    const PF_ParamDef point = Checkout(kParamLightPosition, c.time, c.scale);
    EXPECT_EQ(point.u.td.x_value, c.x);
    EXPECT_EQ(point.u.td.y_value, c.y);
    const PF_Pixel color = Checkout(kParamLightColor, c.time, c.scale).u.cd.value;
    EXPECT_EQ(color.alpha, c.red_green.alpha);
    EXPECT_EQ(color.red, c.red_green.red);
    EXPECT_EQ(color.green, c.red_green.green);
    EXPECT_EQ(color.blue, c.red_green.blue);
  }
}

TEST_F(InstanceTest, ControlsThatCannotTimeVaryTakeNoKeyframesButOtherPopupsHold) {
  EXPECT_EQ(RefusalOf([&] {
              // Both values are valid choices, so the refusal can only come from the ban on
              // animation.
              params().SetKeyframes("Using", {{0, 1}, {30, 2}}, kScale);
            }),
            "Using: cannot be animated");
  EXPECT_EQ(RefusalOf([&] {
              // A single keyframe is refused too, though it would never change the value.
              params().SetKeyframes("Light Type", {{0, 2}}, kScale);
            }),
            "Light Type: cannot be animated");
  params().SetValue("Using", ChoiceName{"AE Lights"});
  EXPECT_EQ(Checkout(kParamUsing, 0).u.pd.value, kUsingCompLights);
  // Time 9000 is 300 seconds in; a constant reads the same there as at time 0.
  EXPECT_EQ(Checkout(kParamUsing, 9000).u.pd.value, kUsingCompLights);
}

TEST_F(InstanceTest, PointDefaultsArePercentagesOfTheLayerAndCheckoutsAreDownsampled) {
  // 25% of 200 x 100, at full resolution and at half and a quarter.
  struct Case {
    PF_RationalScale downsample;
    // Expected coordinates in 16.16: x goes from 50 to 25 to 12.5 (0xC8000), and y from 25 to 12.5
    // to 6.25 (0x64000).
    PF_Fixed x, y;
  };
  // clang-format off
  const Case cases[] = {
      {{1, 1}, 50 << 16, 25 << 16},
      {{1, 2}, 25 << 16, 0x000C8000},
      {{1, 4}, 0x000C8000, 0x00064000},
  };
  // clang-format on
  for (const Case& c : cases) {
    const PF_ParamDef point = Checkout(kParamLightPosition, 0, kScale, c.downsample);
    EXPECT_EQ(point.u.td.x_value, c.x) << c.downsample.den;
    EXPECT_EQ(point.u.td.y_value, c.y) << c.downsample.den;
  }
  // The layer's size when the instance was made counts, not a later one.
  host_.settings().layer_width = 400;
  // Computing the default again from the new width would give 25% of 400, which is 100.
  EXPECT_EQ(Checkout(kParamLightPosition, 0).u.td.x_value, 50 << 16);
}

TEST_F(InstanceTest, RefusesValuesOutsideTheValidRangeNamingControlAndRange) {
  // Cases sit on either side of each limit, and the limits themselves are accepted. Roughness's
  // lower limit prints as 0.000991821, which is 65 / 65536, the 16.16 step just below 0.001; so
  // 0.001 passes and 0.0009 does not.
  struct Case {
    const char* name;
    double value;
    const char* refusal;  // null: accepted
  };
  // clang-format off
  const Case cases[] = {
      {"Drip Rate", 100.5, "Drip Rate: 100.5 is outside its valid range 0 to 100"},
      {"Drip Rate", 100, nullptr},
      {"Displacement", -1024, nullptr},
      {"Displacement", -1025, "Displacement: -1025 is outside its valid range -1024 to 1024"},
      // Typed values may go below the slider's start of 0.
      {"Light Height", -100, nullptr},
      {"Light Height", -101, "Light Height: -101 is outside its valid range -100 to 100"},
      {"Roughness", 0.0009, "Roughness: 0.0009 is outside its valid range 0.000991821 to 0.5"},
      {"Roughness", 0.001, nullptr},
      {"Roughness", 0.5, nullptr},
      {"Roughness", 0.51, "Roughness: 0.51 is outside its valid range 0.000991821 to 0.5"},
      // Angles without a valid range turn freely.
      {"Rippling", 7200, nullptr},
      {"Light Direction", -720, nullptr},
      // ... but only as far as 16.16 reaches: past it the effect would be handed a clamped angle.
      {"Rippling", 32767, nullptr},
      {"Rippling", 40000, "Rippling: 40000 is outside the range a host value holds, -32768 to 32768"},
      {"Light Direction", -1e12, "Light Direction: -1e+12 is outside the range a host value holds, -32768 to 32768"},
      {"Using", 3, "Using: 3 is not a choice: choices are 1 to 2 (Effect Light, AE Lights)"},
      {"Light Type", 0, "Light Type: 0 is not a choice: choices are 1 to 2 (Distant Light, Point Light)"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::string result = RefusalOf([&] { params().SetValue(c.name, c.value); });
    EXPECT_EQ(result, c.refusal != nullptr ? c.refusal : "accepted") << c.name << " " << c.value;
  }
  // A refused keyframe leaves the control's animation as it was.
  params().SetKeyframes("Spreading", {{0, 10.0}, {30, 20.0}}, kScale);
  // The first keyframe is valid and the second is not, which shows whether a set is taken whole or
  // not at all.
  EXPECT_EQ(RefusalOf([&] {
              params().SetKeyframes("Spreading", {{0, 1.0}, {9, 6000.0}}, kScale);
            }),
            "Spreading: 6000 is outside its valid range 0 to 5000");
  // Halfway between the old 10 and 20. Had the refused set left its first keyframe behind, this
  // would read 1.
  EXPECT_EQ(Checkout(kParamSpreading, 15).u.fd.value, 15 << 16);
}

TEST_F(InstanceTest, RefusesWhatNoControlTakesWithClearMessages) {
  // Each entry pairs a call with the exact message it must raise. Names match by case, hence "Drip
  // rate" is unknown, and index 23 is the first one past the end of 23 parameters.
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { params().SetValue("Drip rate", 1); }, "no parameter named \"Drip rate\""},
      {[&] { params().SetValue(23, 1); }, "no parameter at index 23 (the effect has 23)"},
      {[&] { params().SetValue("Light", 1); }, "Light: has no value to set"},
      {[&] { params().SetValue("Light Position", 1); },
       "Light Position: takes a point in layer pixels"},
      {[&] {
         params().SetValue("Drip Rate", LayerPoint{1, 2});
       },
       "Drip Rate: takes a number"},
      {[&] { params().SetValue("Using", ChoiceName{"Sun"}); },
       "Using: no choice \"Sun\" (choices: Effect Light, AE Lights)"},
      {[&] { params().SetKeyframes("Drip Rate", {}, kScale); },
       "Drip Rate: animation needs at least one keyframe"},
      {[&] {
         // The message gives the time in seconds: 30 units at 30 per second is 1 s.
         params().SetKeyframes("Drip Rate", {{30, 1}, {30, 2}}, kScale);
       },
       "Drip Rate: two keyframes at 1 s"},
  };
  for (const auto& [set, refusal] : cases) {
    EXPECT_EQ(RefusalOf(set), refusal);
  }
}

TEST_F(InstanceTest, ColoursKeepFloatChannelsAndCheckOutTheirClampedBytes) {
  params().SetValue("Light Color", Rgba(1.5f, -0.2f, 0.5f, 1.0f));
  const PF_Pixel bytes = Checkout(kParamLightColor, 0).u.cd.value;
  EXPECT_EQ(bytes.alpha, 255);
  EXPECT_EQ(bytes.red, 255);
  EXPECT_EQ(bytes.green, 0);
  EXPECT_EQ(bytes.blue, 128);
  // The float colour is read from the timelines, where 1.5 and -0.2 survive; the checked-out bytes
  // above hold 255 and 0 for them.
  const PF_PixelFloat color = params().timelines().FloatColorAt("Light Color", 0, kScale);
  EXPECT_EQ(color.red, 1.5f);
  EXPECT_EQ(color.green, -0.2f);
  EXPECT_EQ(color.blue, 0.5f);
  EXPECT_EQ(color.alpha, 1.0f);
}

TEST_F(InstanceTest, ValuesReadFromTextInEachControlsForm) {
  struct Case {
    const char* name;
    const char* text;
    PF_ParamIndex index;
    PF_Fixed fixed;  // slider, angle or popup value; points: x
  };
  const Case cases[] = {
      {"Drip Rate", " 2.5 ", kParamDripRate, 0x28000},
      {"Light Direction", "-90", kParamLightDirection, -90 << 16},
      {"Using", "AE Lights", kParamUsing, kUsingCompLights},
      {"Light Type", "2", kParamLightType, kLightTypePoint},
      {"Light Position", "12.5,40", kParamLightPosition, 0xC8000},
  };
  for (const Case& c : cases) {
    params().SetValueText(c.name, c.text);
    const PF_ParamDef def = Checkout(c.index, 0);
    // Compares the first four bytes of the union, where sliders, angles and popups keep their
    // value and points their x, so one check serves all these types. The y of the point is not
    // compared.
    EXPECT_EQ(std::memcmp(&def.u, &c.fixed, sizeof c.fixed), 0) << c.name;
  }
  params().SetValueText("Light Color", "#FF8000");
  EXPECT_EQ(Checkout(kParamLightColor, 0).u.cd.value.green, 128);
  // Components are read as red, green, blue, alpha, and 1.5 is kept unclamped.
  params().SetValueText("Light Color", "0.25,1.5,0,0.5");
  const PF_PixelFloat color = params().timelines().FloatColorAt(kParamLightColor, 0, kScale);
  EXPECT_EQ(color.red, 0.25f);
  EXPECT_EQ(color.green, 1.5f);
  EXPECT_EQ(color.alpha, 0.5f);

  EXPECT_EQ(RefusalOf([&] { params().SetValueText("Drip Rate", "fast"); }),
            "Drip Rate: \"fast\" is not a number");
  EXPECT_EQ(RefusalOf([&] { params().SetValueText("Light Position", "3"); }),
            "Light Position: \"3\" is not a point (x,y in layer pixels)");
  EXPECT_EQ(RefusalOf([&] { params().SetValueText("Using", "Sun"); }),
            "Using: \"Sun\" is not a choice (choices: Effect Light, AE Lights)");
  // This text is a well-formed number, so it gets past the parsing and meets the same range
  // refusal as SetValue.
  EXPECT_EQ(RefusalOf([&] { params().SetValueText("Drip Rate", "500"); }),
            "Drip Rate: 500 is outside its valid range 0 to 100");
  // A point or a colour the effect could not be handed as it was given.
  EXPECT_EQ(RefusalOf([&] { params().SetValueText("Light Position", "40000,10"); }),
            "Light Position: point coordinates must lie within -32768 to 32768 layer pixels");
  // 1e39 is a finite double but exceeds the largest float, about 3.4e38.
  EXPECT_EQ(RefusalOf([&] { params().SetValueText("Light Color", "1e39,0,0"); }),
            "Light Color: colour channels must be finite numbers");
}

TEST_F(InstanceTest, ANewParameterSetUpStartsEveryControlAgainAtItsDefault) {
  // One constant and one animation are set, so the second setup must clear both kinds.
  params().SetValue("Drip Rate", 7);
  params().SetKeyframes("Light Height", {{0, 0.0}, {30, 10.0}}, kScale);
  ASSERT_EQ(host_.Run(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  EXPECT_EQ(Checkout(kParamDripRate, 0).u.fd.value, 1 << 16);
  EXPECT_FALSE(params().timelines().Animated("Light Height"));
  // The old keyframes would give 5 at time 15, so 65 shows that the default is back.
  EXPECT_EQ(Checkout(kParamLightHeight, 15).u.fd.value, 65 << 16);
}

}  // namespace

namespace {

// Frames render in parallel on one host: each call checks out animated controls at its own
// times while the others do the same.
TEST(ParamTimelinesThreadTest, ParallelCallsCheckOutTheirOwnTimes) {
  simhost::InstrumentedHost host(&MainEntry);
  host.settings().time_scale = kScale;
  ASSERT_EQ(host.Run(PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
  // The value equals the time at every step, so each checkout has its own expected answer, time <<
  // 16, and a value meant for another thread's time would show.
  host.params().SetKeyframes("Drip Rate", {{0, 0.0}, {64, 64.0}}, kScale);
  constexpr int kThreads = 6;
  std::vector<std::thread> threads;
  // One counter per thread: each thread writes only its own element, so no lock is needed.
  std::vector<int> mismatches(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop changes t while the threads run.
    threads.emplace_back([&, t] {
      // Threads take every sixth time from their own start, so together they cover 0 to 63 once
      // each while working on neighbouring times.
      for (A_long time = t; time < 64; time += kThreads) {
        auto call = host.NewCall(PF_Cmd_RENDER);
        call->in_data.current_time = time;
        host.Run(*call, [&](simhost::Call& c) {
          PF_ParamDef def;
          c.in_data.inter.checkout_param(c.effect_ref(), kParamDripRate, time, 1, kScale, &def);
          mismatches[static_cast<std::size_t>(t)] += def.u.fd.value != time << 16;
          // Every checkout is paired with a checkin; the ledger's balance at the end of the test
          // depends on it.
          c.in_data.inter.checkin_param(c.effect_ref(), &def);
          return PF_Err_NONE;
        });
      }
    });
  }
  // All threads must finish before the counters and the ledger are read.
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << t;
  }
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

}  // namespace
