// The readers on the simulated host: values at any time of animated controls, the colour
// readers on both sides of the 12.10/12.11 host version gate and with the colour suite failing
// or missing, the default each reader falls back on when the host cannot check a control out,
// and a check-in for every checkout on every path, by the host's own count.
#include "params/param_readers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "entry/main_entry.h"
#include "host_calls/command_context.h"
#include "host_calls/host_error.h"
#include "params/param_index.h"
#include "simhost/run/host.h"
#include "support/effect_host.h"

namespace {

using simhost::Keyframe;
using simhost::LayerPoint;
using simhost::Rgba;

// Time units per second. The host's settings, the keyframes and the readers are all given this
// same scale, so that time 60 means second 2 in each of them. With different scales the reads
// would miss the keys.
constexpr A_u_long kScale = 30;

// GoogleTest builds a new fixture for each test, so control values, faults and the log start
// afresh. Inside a test that loops over cases they carry over from round to round, which is why
// such loops clear the log before they count calls.
class ReaderTest : public testing::Test {
 protected:
  // Static, because it is called in the initialiser of host_, before the fixture is complete. The
  // 200 x 100 layer puts the default light position, a quarter in from the left and the top, at
  // (50, 25).
  static simhost::HostSettings Settings() {
    simhost::HostSettings settings = testing_support::LayerOf(200, 100);
    settings.time_scale = kScale;
    return settings;
  }

  // Runs read inside a render call of the host, with the call's settings as edited by edit.
  void InCall(const std::function<void(simhost::Call&)>& read,
              const std::function<void(simhost::Call&)>& edit = nullptr) {
    // The edit has to come before Run, so that the version, time or resolution it sets is already
    // in place when the readers look at in_data.
    auto call = host_.NewCall(PF_Cmd_RENDER);
    if (edit) {
      edit(*call);
    }
    // The body reports success whatever the readers did. Their results are judged by the
    // expectations inside read, so the value returned by Run is not looked at.
    host_.Run(*call, [&](simhost::Call& c) {
      read(c);
      return PF_Err_NONE;
    });
  }
  // The log only compares two totals, counted since it was last cleared. The ledger adds the
  // host's own account of what is still held, whichever calls were logged.
  void ExpectEveryCheckoutCheckedIn() {
    EXPECT_EQ(host_.log().Count("checkout_param"), host_.log().Count("checkin_param"));
    EXPECT_TRUE(host_.ledger().Balanced()) << host_.ledger().Report();
  }
  static void SetVersion(simhost::Call& call, A_short major, A_short minor) {
    call.in_data.version = {major, minor};
  }

  testing_support::EffectHost host_{Settings()};
};

TEST_F(ReaderTest, ReadsAnimatedControlsAtPastTimes) {
  host_.params().SetKeyframes("Drip Rate", {{0, 1.0}, {60, 5.0}}, kScale);
  host_.params().SetKeyframes("Rippling", {{0, 360.0}, {60, 0.0}}, kScale);
  // The first key stands at 30, so reads at 0 and 15 must hold its value (20, 0) rather than
  // extrapolate backward.
  host_.params().SetKeyframes("Light Position", {{30, LayerPoint{20, 0}}, {60, LayerPoint{80, 30}}},
                              kScale);
  // Between keys the values are linear. At time 15, a quarter of the way, the drip rate is 1 + 4 /
  // 4 = 2 and the rippling 360 - 90 = 270. At 45 the point is halfway between its keys at 30 and
  // 60, giving (50, 15).
  struct Case {
    A_long time;
    double drip_rate;
    double rippling;
    double x, y;
  };
  // The render stands at time 90; the reads go back to earlier frames.
  // clang-format off
  const Case cases[] = {
      {0, 1.0, 360.0, 20, 0},
      {15, 2.0, 270.0, 20, 0},
      {45, 4.0, 90.0, 50, 15},
      {60, 5.0, 0.0, 80, 30},
  };
  // clang-format on
  InCall(
      [&](simhost::Call& c) {
        for (const Case& k : cases) {
          EXPECT_EQ(ReadSlider(&c.in_data, kParamDripRate, k.time, 1, kScale), k.drip_rate);
          EXPECT_EQ(ReadSlider(&c.in_data, kParamRippling, k.time, 1, kScale), k.rippling);
          const PointValue p = ReadPoint(&c.in_data, kParamLightPosition, k.time, 1, kScale);
          EXPECT_EQ(p.x, k.x) << k.time;
          EXPECT_EQ(p.y, k.y) << k.time;
        }
      },
      [](simhost::Call& c) { c.in_data.current_time = 90; });
  ExpectEveryCheckoutCheckedIn();
  for (const simhost::LoggedCall& checkout : host_.log().Of("checkout_param")) {
    // The second logged integer is the time asked for. The latest case is 60, so a reader that
    // used the call's current time would show up here as 90.
    EXPECT_LE(checkout.ints[1], 60);
  }
}

TEST_F(ReaderTest, SlidersAnglesPointsAndPopupsArriveInTheUnitsTheRenderComputesIn) {
  host_.params().SetValue("Using", simhost::ChoiceName{"AE Lights"});
  InCall(
      [&](simhost::Call& c) {
        PF_InData* in = &c.in_data;
        EXPECT_EQ(ReadSlider(in, kParamLightIntensity, 0, 1, kScale), 100.0);
        EXPECT_EQ(ReadSlider(in, kParamLightDirection, 0, 1, kScale), -45.0);
        // Sliders are stored as 16.16 fixed point, so the default is exactly 983 / 65536, a little
        // under 0.015. Comparing with 0.015 itself would fail.
        EXPECT_EQ(ReadSlider(in, kParamRoughness, 0, 1, kScale), 983.0 / 65536.0);
        EXPECT_EQ(ReadPopup(in, kParamUsing, 0, 1, kScale), kUsingCompLights);
        // A quarter of 200 x 100, in host pixels at half resolution.
        const PointValue p = ReadPoint(in, kParamLightPosition, 0, 1, kScale);
        EXPECT_EQ(p.x, 25.0);
        // Half of 25 keeps its fraction: the point is scaled to the render's resolution but not
        // rounded to a whole pixel.
        EXPECT_EQ(p.y, 12.5);
      },
      [](simhost::Call& c) {
        c.in_data.downsample_x = c.in_data.downsample_y = {1, 2};
      });
  ExpectEveryCheckoutCheckedIn();
}

TEST_F(ReaderTest, ByteColourAlwaysComesBackOpaque) {
  // The alpha is set to 0 so that the 255 expected below can only come from the reader's side. The
  // green of 0.5 is 127.5 as a byte and arrives as 128.
  host_.params().SetValue("Light Color", Rgba(1.0f, 0.5f, 0.0f, 0.0f));
  InCall([&](simhost::Call& c) {
    const PF_Pixel8 color = ReadColor8(&c.in_data, kParamLightColor, 0, 1, kScale);
    EXPECT_EQ(color.alpha, 255);
    EXPECT_EQ(color.red, 255);
    EXPECT_EQ(color.green, 128);
    EXPECT_EQ(color.blue, 0);
  });
  ExpectEveryCheckoutCheckedIn();
}

struct GateCase {
  A_short major, minor;
  bool asks_suite;
};

TEST_F(ReaderTest, HostsFrom1211OnAreAskedForTheFloatColourOlderOnesNot) {
  // The major version has to be compared before the minor one. A check on the minor number alone
  // would turn 13.0 away, since 0 is below 11, and would let 11.15 in.
  const GateCase cases[] = {
      {13, 0, true}, {12, 11, true}, {12, 12, true}, {12, 10, false}, {11, 15, false}};
  // White on every host: the suite's 1.0 and the widened byte 255 agree.
  for (const GateCase& g : cases) {
    SCOPED_TRACE(std::to_string(g.major) + "." + std::to_string(g.minor));
    host_.log().Clear();
    InCall(
        [&](simhost::Call& c) {
          CommandContext context(&c.in_data, &c.out_data, c.params.data(), nullptr);
          // White at 16 bits is 32768, not 65535: the host's deep channels run from 0 to 32768.
          const PF_Pixel16 deep = ReadColor16(context, kParamLightColor, 0, 1, kScale);
          EXPECT_EQ(deep.alpha, 32768);
          EXPECT_EQ(deep.red, 32768);
          EXPECT_EQ(deep.green, 32768);
          EXPECT_EQ(deep.blue, 32768);
          const PF_PixelFloat f = ReadColorFloat(context, kParamLightColor, 0, 1, kScale);
          EXPECT_EQ(f.alpha, 1.0f);
          EXPECT_EQ(f.red, 1.0f);
          EXPECT_EQ(f.green, 1.0f);
          EXPECT_EQ(f.blue, 1.0f);
        },
        [&](simhost::Call& c) { SetVersion(c, g.major, g.minor); });
    // Both reads go through one CommandContext and share a single acquire of the suite, while each
    // makes its own call for the colour. That is why the counts are 1 and 2.
    EXPECT_EQ(host_.log().Count("AcquireSuite", kPFColorParamSuite), g.asks_suite ? 1u : 0u);
    EXPECT_EQ(host_.log().Count("PF_GetFloatingPointColorFromColorDef"), g.asks_suite ? 2u : 0u);
    ExpectEveryCheckoutCheckedIn();
  }
}

TEST_F(ReaderTest, FloatColourIsClampedAndTruncatedForSixteenBitsAndKeptAsIsForFloat) {
  struct Case {
    float channel;
    A_u_short deep;
  };
  // The 16-bit channel is clamped to 0..1 and then truncated: 0.99999 * 32768 is 32767.67 and must
  // give 32767, where rounding would give 32768.
  const Case cases[] = {{1.5f, 32768}, {-0.2f, 0},    {0.5f, 16384},    {1.0f, 32768},
                        {0.0f, 0},     {0.25f, 8192}, {0.99999f, 32767}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.channel);
    // Blue stays at 1 while the other three channels vary, so a reader that put blue in another
    // channel's place would be noticed.
    host_.params().SetValue("Light Color", Rgba(k.channel, k.channel, 1.0f, k.channel));
    InCall([&](simhost::Call& c) {
      CommandContext context(&c.in_data, &c.out_data, c.params.data(), nullptr);
      const PF_Pixel16 deep = ReadColor16(context, kParamLightColor, 0, 1, kScale);
      EXPECT_EQ(deep.alpha, k.deep);
      EXPECT_EQ(deep.red, k.deep);
      EXPECT_EQ(deep.green, k.deep);
      EXPECT_EQ(deep.blue, 32768);
      const PF_PixelFloat f = ReadColorFloat(context, kParamLightColor, 0, 1, kScale);
      // The float reader does not clamp, so 1.5 and -0.2 come through unchanged, in the alpha as
      // well.
      EXPECT_EQ(f.alpha, k.channel);
      EXPECT_EQ(f.red, k.channel);
      EXPECT_EQ(f.green, k.channel);
      EXPECT_EQ(f.blue, 1.0f);
    });
  }
  ExpectEveryCheckoutCheckedIn();
}

// A colour suite that answers with channels that are no number at all.
PF_Err NanColorFromColorDef(PF_ProgPtr, const PF_ParamDef*, PF_PixelFloat* color) {
  // The fields are in the order alpha, red, green, blue. Blue gets the negated NaN so that the
  // sign bit is covered too, and green stays an ordinary number to show that it survives its
  // neighbours.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  *color = {nan, nan, 0.5f, -nan};
  // Success is reported on purpose: an error would send the readers to the byte colour and the NaN
  // channels would not be looked at.
  return PF_Err_NONE;
}

// A NaN is not above zero, so at 16 bits it takes the bottom of the range rather than being
// truncated into an integer it cannot become; the float reader makes it 0 too, and keeps the
// other channels as the host gave them.
TEST_F(ReaderTest, ANanChannelFromTheColourSuiteGivesZeroAtSixteenBitsAndInFloat) {
  // Static, because the host is handed its address and the suite has to remain in place for as
  // long as that is used.
  static const PF_ColorParamSuite1 kNanColorSuite{&NanColorFromColorDef};
  host_.suites().Register(kPFColorParamSuite, kPFColorParamSuiteVersion1, &kNanColorSuite);
  InCall([&](simhost::Call& c) {
    CommandContext context(&c.in_data, &c.out_data, c.params.data(), nullptr);
    const PF_Pixel16 deep = ReadColor16(context, kParamLightColor, 0, 1, kScale);
    EXPECT_EQ(deep.alpha, 0);
    EXPECT_EQ(deep.red, 0);
    EXPECT_EQ(deep.green, 16384);
    EXPECT_EQ(deep.blue, 0);
    const PF_PixelFloat f = ReadColorFloat(context, kParamLightColor, 0, 1, kScale);
    EXPECT_EQ(f.alpha, 0.0f);
    EXPECT_EQ(f.red, 0.0f);
    EXPECT_EQ(f.green, 0.5f);
    EXPECT_EQ(f.blue, 0.0f);
  });
  ExpectEveryCheckoutCheckedIn();
}

TEST_F(ReaderTest, OldHostsWidenTheOpaqueByteColour) {
  struct Case {
    A_u_char byte;
    A_u_short deep;
  };
  // The widening is the integer division (byte * 32768 + 128) / 255. Byte 1 gives 32896 / 255 =
  // 129 and byte 254 gives 8323200 / 255 = 32640, both without a remainder, so adding 127 instead
  // of 128 would lower each of them by one.
  const Case cases[] = {{128, 16448}, {1, 129}, {0, 0}, {255, 32768}, {254, 32640}};
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.byte));
    const float channel = static_cast<float>(k.byte) / 255.0f;
    host_.params().SetValue("Light Color", Rgba(channel, 0.0f, channel, 0.0f));
    InCall(
        [&](simhost::Call& c) {
          CommandContext context(&c.in_data, &c.out_data, c.params.data(), nullptr);
          const PF_Pixel16 deep = ReadColor16(context, kParamLightColor, 0, 1, kScale);
          EXPECT_EQ(deep.red, k.deep);
          EXPECT_EQ(deep.green, 0);
          EXPECT_EQ(deep.blue, k.deep);
          EXPECT_EQ(deep.alpha, 32768);
          const PF_PixelFloat f = ReadColorFloat(context, kParamLightColor, 0, 1, kScale);
          // The reader multiplies by the float nearest to 1 / 255. The check is exact and repeats
          // that product, because a division by 255 can differ in the last bit.
          EXPECT_EQ(f.red, static_cast<float>(k.byte) * static_cast<float>(1.0 / 255.0));
          EXPECT_EQ(f.alpha, 1.0f);
        },
        [](simhost::Call& c) { SetVersion(c, 12, 10); });
  }
  ExpectEveryCheckoutCheckedIn();
}

TEST_F(ReaderTest, AFailingColourSuiteFallsBackOnTheBytesWithEveryCheckoutCheckedIn) {
  host_.params().SetValue("Light Color", Rgba(1.5f, 128.0f / 255.0f, -0.5f));
  // The first call belongs to the 16-bit reader and the second to the float reader, so each of
  // them meets the failure once.
  host_.faults().FailCall("PF_GetFloatingPointColorFromColorDef", 1,
                          PF_Err_INTERNAL_STRUCT_DAMAGED);
  host_.faults().FailCall("PF_GetFloatingPointColorFromColorDef", 2,
                          PF_Err_INTERNAL_STRUCT_DAMAGED);
  InCall([&](simhost::Call& c) {
    CommandContext context(&c.in_data, &c.out_data, c.params.data(), nullptr);
    const PF_Pixel16 deep = ReadColor16(context, kParamLightColor, 0, 1, kScale);
    EXPECT_EQ(deep.red, 32768);
    EXPECT_EQ(deep.green, 16448);
    EXPECT_EQ(deep.blue, 0);
    const PF_PixelFloat f = ReadColorFloat(context, kParamLightColor, 0, 1, kScale);
    // The float values are what prove the fallback. The suite would have given 1.5 and -0.5 here,
    // while bytes can hold no more than 255 and no less than 0. At 16 bits clamping leads to the
    // same 32768 and 0 on either path.
    EXPECT_EQ(f.red, 1.0f);
    EXPECT_EQ(f.green, 128.0f * static_cast<float>(1.0 / 255.0));
    EXPECT_EQ(f.blue, 0.0f);
  });
  // Each reader checked the colour out twice: once for the suite, once for the bytes.
  EXPECT_EQ(host_.log().Count("checkout_param"), 4u);
  ExpectEveryCheckoutCheckedIn();
}

TEST_F(ReaderTest, AMissingColourSuiteEndsTheCallWith516AfterTheCheckIn) {
  // A suite that cannot be acquired is treated differently from one whose call fails: the reader
  // throws instead of falling back on the bytes. The fault stays set for both rounds of the loop.
  host_.faults().MakeSuiteAbsent(kPFColorParamSuite, 1);
  for (const bool deep : {true, false}) {
    host_.log().Clear();
    InCall([&](simhost::Call& c) {
      CommandContext context(&c.in_data, &c.out_data, c.params.data(), nullptr);
      // The error is caught inside the call so that its code can be checked, and the call then
      // ends normally.
      try {
        if (deep) {
          ReadColor16(context, kParamLightColor, 0, 1, kScale);
        } else {
          ReadColorFloat(context, kParamLightColor, 0, 1, kScale);
        }
        ADD_FAILURE() << "no error";
      } catch (const HostError& error) {
        EXPECT_EQ(error.code, PF_Err_BAD_CALLBACK_PARAM);
      }
    });
    // A count of one shows that the reader did not go on to a second checkout for the bytes. The
    // check-in has to happen although the exception leaves the reader early.
    EXPECT_EQ(host_.log().Count("checkout_param"), 1u);
    ExpectEveryCheckoutCheckedIn();
  }
}

TEST_F(ReaderTest, AFailedCheckoutGivesTheControlsDefaultAndIsStillCheckedIn) {
  // Values far from the defaults, so a reader that used the failed checkout would show it.
  host_.params().SetValue("Displacement", -300);
  host_.params().SetValue("Light Direction", 90);
  host_.params().SetValue("Light Position", LayerPoint{3, 3});
  host_.params().SetValue("Light Type", 2);
  host_.params().SetValue("Light Color", Rgba(0, 0, 0, 0));
  struct Case {
    const char* what;
    std::function<void(simhost::Call&, CommandContext&)> read;
  };
  // clang-format off
  const Case cases[] = {
      {"slider", [](simhost::Call& c, CommandContext&) { EXPECT_EQ(ReadSlider(&c.in_data, kParamDisplacement, 0, 1, kScale), 20.0); }},
      {"angle", [](simhost::Call& c, CommandContext&) { EXPECT_EQ(ReadSlider(&c.in_data, kParamLightDirection, 0, 1, kScale), -45.0); }},
      {"point at a quarter of the layer, in host pixels", [](simhost::Call& c, CommandContext&) { const PointValue p = ReadPoint(&c.in_data, kParamLightPosition, 0, 1, kScale); EXPECT_EQ(p.x, 25.0); EXPECT_EQ(p.y, 12.5); }},
      {"popup", [](simhost::Call& c, CommandContext&) { EXPECT_EQ(ReadPopup(&c.in_data, kParamLightType, 0, 1, kScale), kLightTypeDistant); }},
      {"byte colour", [](simhost::Call& c, CommandContext&) { const PF_Pixel8 color = ReadColor8(&c.in_data, kParamLightColor, 0, 1, kScale); EXPECT_EQ(color.alpha + color.red + color.green + color.blue, 4 * 255); }},
      {"deep colour", [](simhost::Call&, CommandContext& context) { const PF_Pixel16 color = ReadColor16(context, kParamLightColor, 0, 1, kScale); EXPECT_EQ(color.alpha + color.red + color.green + color.blue, 4 * 32768); }},
      {"float colour", [](simhost::Call&, CommandContext& context) { const PF_PixelFloat color = ReadColorFloat(context, kParamLightColor, 0, 1, kScale); EXPECT_EQ(color.alpha + color.red + color.green + color.blue, 4.0f); }},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    host_.log().Clear();
    // Only the first checkout of the round is refused. The host still holds the values set above,
    // so a result equal to the default cannot have come from a later successful read.
    host_.faults().FailCall("checkout_param", 1, PF_Err_INTERNAL_STRUCT_DAMAGED);
    InCall(
        [&](simhost::Call& c) {
          CommandContext context(&c.in_data, &c.out_data, c.params.data(), nullptr);
          k.read(c, context);
        },
        [](simhost::Call& c) {
          // Half resolution makes the default point go through the same scaling as a value that
          // was read: (50, 25) on the layer becomes (25, 12.5), where the stored (3, 3) would give
          // (1.5, 1.5).
          c.in_data.downsample_x = c.in_data.downsample_y = {1, 2};
        });
    // A failed checkout is not tried again, and the two deep colour readers do not turn to the
    // bytes after it, as they do after a failing suite call. The check-in is still owed even
    // though the checkout returned an error.
    EXPECT_EQ(host_.log().Count("checkout_param"), 1u);
    EXPECT_EQ(host_.log().Count("checkin_param"), 1u);
    EXPECT_TRUE(host_.ledger().Balanced()) << host_.ledger().Report();
  }
}

}  // namespace
