// The parameter list a fresh instance shows, as the host received it through add_param from
// MainEntry: every field written out by hand from the control list, every other field zero, and
// the set-up's behaviour when the host refuses an add.
#include "params/params_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "entry/main_entry.h"
#include "params/param_index.h"
#include "simhost/instruments/instrumented_host.h"

namespace {

// Whole numbers in 16.16 fixed point. Multiplying also works for negative values: Fix(-50) is
// -3276800. The largest used here, 5000, gives 327680000 and fits in 32 bits, but anything above
// 32767 would overflow.
constexpr PF_Fixed Fix(int value) {
  return value * 65536;
}

// The index is the place in the list and the id is what the host uses to match a control in saved
// projects, so the two need not agree. "Using" stands at index 8 with id 22, and the controls
// after it have ids one below their index.
struct Control {
  PF_ParamIndex index;
  A_long id;
  PF_ParamType type;
  const char* name;
  PF_ParamFlags flags;
  PF_ParamUIFlags ui_flags;
};

const Control kControls[] = {
    {1, 1, PF_Param_FIX_SLIDER, "Drip Rate", 0, 0},
    {2, 2, PF_Param_FIX_SLIDER, "Longevity (sec)", 0, 0},
    {3, 3, PF_Param_ANGLE, "Rippling", 0, 0},
    {4, 4, PF_Param_FIX_SLIDER, "Displacement", 0, 0},
    {5, 5, PF_Param_FIX_SLIDER, "Ripple Height", 0, 0},
    {6, 6, PF_Param_FIX_SLIDER, "Spreading", 0, 0},
    {7, 7, PF_Param_GROUP_START, "Light", 0, 0},
    {8, 22, PF_Param_POPUP, "Using", 0x42, 0},
    {9, 8, PF_Param_FIX_SLIDER, "Light Intensity", 0x20, 0},
    {10, 9, PF_Param_COLOR, "Light Color", 0, 0},
    {11, 10, PF_Param_POPUP, "Light Type", 0x42, 0},
    {12, 11, PF_Param_FIX_SLIDER, "Light Height", 0x20, 0},
    {13, 12, PF_Param_POINT, "Light Position", 0, 0x20},
    {14, 13, PF_Param_ANGLE, "Light Direction", 0x20, 0},
    {15, 14, PF_Param_GROUP_END, "", 0, 0},
    {16, 15, PF_Param_GROUP_START, "Shading", 0, 0},
    {17, 16, PF_Param_FIX_SLIDER, "Ambient", 0, 0},
    {18, 17, PF_Param_FIX_SLIDER, "Diffuse", 0, 0},
    {19, 18, PF_Param_FIX_SLIDER, "Specular", 0, 0},
    {20, 19, PF_Param_FIX_SLIDER, "Roughness", 0, 0},
    {21, 20, PF_Param_FIX_SLIDER, "Metal", 0, 0},
    {22, 21, PF_Param_GROUP_END, "", 0, 0},
};

// The valid range limits what can be entered, the slider range only how far the slider drags.
// Displacement, for example, accepts -1024 to 1024 but drags from -50 to 50.
struct Slider {
  PF_ParamIndex index;
  PF_Fixed valid_min, valid_max, slider_min, slider_max, dephault;
  A_short precision;
};

// Roughness is given in raw 16.16 units because its limits are fractions: 65 is about 0.001,
// 0x8000 is 0.5, 0x4000 is 0.25 and the default 983 is about 0.015.
const Slider kSliders[] = {
    {1, Fix(0), Fix(100), Fix(0), Fix(5), Fix(1), 1},
    {2, Fix(0), Fix(100), Fix(0), Fix(6), Fix(1), 2},
    {4, Fix(-1024), Fix(1024), Fix(-50), Fix(50), Fix(20), 1},
    {5, Fix(0), Fix(200), Fix(0), Fix(200), Fix(100), 1},
    {6, Fix(0), Fix(5000), Fix(0), Fix(200), Fix(100), 1},
    {9, Fix(0), Fix(1000), Fix(0), Fix(150), Fix(100), 1},
    {12, Fix(-100), Fix(100), Fix(0), Fix(100), Fix(65), 1},
    {17, Fix(0), Fix(200), Fix(0), Fix(100), Fix(100), 1},
    {18, Fix(0), Fix(100), Fix(0), Fix(100), Fix(0), 1},
    {19, Fix(0), Fix(100), Fix(0), Fix(100), Fix(100), 1},
    {20, 65, 0x8000, 65, 0x4000, 983, 3},
    {21, Fix(0), Fix(100), Fix(0), Fix(100), Fix(100), 1},
};

// Rippling at 360 degrees, Light Direction at -45.
struct Angle {
  PF_ParamIndex index;
  PF_Fixed value;
};
// The upper 16 bits are whole degrees: 0x0168 is 360, and 0xFFD3 read as a signed number is -45.
// The cast is needed because 0xFFD30000 is too large for a signed 32-bit value and braces do not
// allow the narrowing.
const Angle kAngles[] = {{3, 0x01680000}, {14, static_cast<PF_Fixed>(0xFFD30000)}};

struct Popup {
  PF_ParamIndex index;
  const char* choices;
};
// The choices are one string with a bar between them, so each entry here must give a num_choices
// of 2.
const Popup kPopups[] = {{8, "Effect Light|AE Lights"}, {11, "Distant Light|Point Light"}};

// The definition with every field the lists give taken out; what stays must be all zero.
bool RestIsZero(PF_ParamDef def) {
  PF_ParamDef zero;
  // memset also clears the padding between the fields, which the memcmp below compares along with
  // them.
  std::memset(&zero, 0, sizeof zero);
  def.uu.id = 0;
  def.param_type = 0;
  def.flags = 0;
  def.ui_flags = 0;
  std::memset(def.name, 0, sizeof def.name);
  // This clears only the first bytes of the union, where the sliders' value lies and also the
  // first field of the angle, popup, colour and point settings. The caller has to zero its other
  // expected fields beforehand, or they count as a difference.
  std::memset(&def.u, 0, sizeof def.u.fd.value);
  return std::memcmp(&def, &zero, sizeof def) == 0;
}

class FreshInstanceTest : public testing::Test {
 protected:
  FreshInstanceTest() {
    call_ = host_.NewCall(PF_Cmd_PARAMS_SETUP);
    // A value the set-up would not produce, so that the count checked later must have been written
    // by the call.
    call_->out_data.num_params = -1;
    result_ = host_.Run(*call_);
  }
  // Returns a copy, so a test can blank out fields without changing what the host recorded. The
  // index must be one the host received, as the result is dereferenced unchecked.
  PF_ParamDef Declared(PF_ParamIndex index) { return *host_.params().Declared(index); }

  simhost::InstrumentedHost host_{&MainEntry};
  std::unique_ptr<simhost::Call> call_;
  // Starts as an error, so a call that did not run cannot pass for a success.
  PF_Err result_ = -1;
};

TEST_F(FreshInstanceTest, AddsTheTwentyTwoControlsInOrderWithTheirIdsNamesAndFlags) {
  ASSERT_EQ(result_, PF_Err_NONE);
  // One more than the 22 added controls: the host counts the effect's input layer as parameter 0.
  EXPECT_EQ(call_->out_data.num_params, 23);
  // An assertion rather than an expectation, because the loop below dereferences the declaration
  // of each index.
  ASSERT_EQ(host_.params().Count(), 22);
  for (const Control& c : kControls) {
    const PF_ParamDef def = Declared(c.index);
    SCOPED_TRACE(c.index);
    EXPECT_EQ(def.uu.id, c.id);
    EXPECT_EQ(def.param_type, c.type);
    EXPECT_STREQ(def.name, c.name);
    EXPECT_EQ(def.flags, c.flags);
    EXPECT_EQ(def.ui_flags, c.ui_flags);
  }
  // Every add appends.
  for (const simhost::LoggedCall& add : host_.log().Of("add_param")) {
    EXPECT_EQ(add.ints[0], -1);
  }
}

TEST_F(FreshInstanceTest, SlidersCarryTheirRangesDefaultsAndPrecisionAndNothingElse) {
  for (const Slider& s : kSliders) {
    PF_ParamDef def = Declared(s.index);
    SCOPED_TRACE(def.name);
    const PF_FixedSliderDef& fd = def.u.fd;
    EXPECT_EQ(fd.value, s.dephault);
    EXPECT_EQ(fd.dephault, s.dephault);
    EXPECT_EQ(fd.valid_min, s.valid_min);
    EXPECT_EQ(fd.valid_max, s.valid_max);
    EXPECT_EQ(fd.slider_min, s.slider_min);
    EXPECT_EQ(fd.slider_max, s.slider_max);
    EXPECT_EQ(fd.precision, s.precision);
    // The fields checked above are blanked so that RestIsZero sees only what no check has covered.
    // The value itself is left to RestIsZero.
    def.u.fd.dephault = def.u.fd.valid_min = def.u.fd.valid_max = 0;
    def.u.fd.slider_min = def.u.fd.slider_max = 0;
    def.u.fd.precision = 0;
    // value_str, value_desc and display_flags stay empty.
    EXPECT_TRUE(RestIsZero(def));
  }
}

TEST_F(FreshInstanceTest, AnglesPopupsColourPointAndGroupsCarryTheirSettingsAndNothingElse) {
  for (const Angle& a : kAngles) {
    PF_ParamDef def = Declared(a.index);
    EXPECT_EQ(def.u.ad.value, a.value);
    EXPECT_EQ(def.u.ad.dephault, a.value);
    EXPECT_EQ(def.u.ad.valid_min, 0);
    EXPECT_EQ(def.u.ad.valid_max, 0);
    def.u.ad.dephault = 0;
    EXPECT_TRUE(RestIsZero(def)) << def.name;
  }
  for (const Popup& p : kPopups) {
    PF_ParamDef def = Declared(p.index);
    EXPECT_EQ(def.u.pd.value, 1);
    EXPECT_EQ(def.u.pd.dephault, 1);
    EXPECT_EQ(def.u.pd.num_choices, 2);
    ASSERT_NE(def.u.pd.names, nullptr);
    EXPECT_STREQ(def.u.pd.names, p.choices);
    def.u.pd.dephault = def.u.pd.num_choices = 0;
    // The pointer has to go as well: its address is not zero and would make the comparison fail.
    def.u.pd.names = nullptr;
    EXPECT_TRUE(RestIsZero(def)) << def.name;
  }
  {
    PF_ParamDef def = Declared(kParamLightColor);
    const PF_Pixel white = {255, 255, 255, 255};
    EXPECT_EQ(std::memcmp(&def.u.cd.value, &white, sizeof white), 0);
    EXPECT_EQ(std::memcmp(&def.u.cd.dephault, &white, sizeof white), 0);
    def.u.cd.value = def.u.cd.dephault = {0, 0, 0, 0};
    EXPECT_TRUE(RestIsZero(def));
  }
  {
    // 25% of the layer's size from the left and from the top.
    PF_ParamDef def = Declared(kParamLightPosition);
    // 0x19 is 25, so the point is declared in percent of the layer as 16.16 fixed point, not in
    // pixels.
    EXPECT_EQ(def.u.td.x_value, 0x00190000);
    EXPECT_EQ(def.u.td.y_value, 0x00190000);
    EXPECT_EQ(def.u.td.x_dephault, 0x00190000);
    EXPECT_EQ(def.u.td.y_dephault, 0x00190000);
    EXPECT_EQ(def.u.td.restrict_bounds, 0);
    // x_value is missing from this list because it is the first field of the union and RestIsZero
    // clears it.
    def.u.td.y_value = def.u.td.x_dephault = def.u.td.y_dephault = 0;
    EXPECT_TRUE(RestIsZero(def));
  }
  for (const PF_ParamIndex group : {7, 15, 16, 22}) {
    EXPECT_TRUE(RestIsZero(Declared(group))) << group;
  }
}

TEST_F(FreshInstanceTest, ShowsTheEffectLightAsADistantLightWithPositionDisabledAndTwirliesShut) {
  const simhost::ParamUiState& ui = host_.params().ui();
  auto using_now = host_.params().ValueAt(kParamUsing, 0, 1, 30);
  auto type_now = host_.params().ValueAt(kParamLightType, 0, 1, 30);
  EXPECT_EQ(using_now->u.pd.value, kUsingEffectLight);
  EXPECT_EQ(type_now->u.pd.value, kLightTypeDistant);
  for (PF_ParamIndex index = 1; index < kParamCount; ++index) {
    // Comparing the two truth values checks both directions: the position must be disabled and no
    // other control may be.
    EXPECT_EQ(ui.Disabled(index), index == kParamLightPosition) << index;
    const bool shut = index == kParamLightIntensity || index == kParamLightHeight ||
                      index == kParamLightDirection;
    EXPECT_EQ(ui.Collapsed(index), shut) << index;
  }
}

TEST(ParamsSetupTest, ARefusedAddEndsTheSetUpWithItsErrorLeavingNumParamsAlone) {
  // The k-th add fails: k - 1 controls stay with the host.
  for (const int k : {1, 2, 13, 22}) {
    simhost::InstrumentedHost host(&MainEntry);
    host.faults().FailCall("add_param", k, PF_Err_OUT_OF_MEMORY);
    auto call = host.NewCall(PF_Cmd_PARAMS_SETUP);
    // A marker that must survive: the count may be written only after the last add has succeeded.
    call->out_data.num_params = 99;
    EXPECT_EQ(host.Run(*call), PF_Err_OUT_OF_MEMORY) << k;
    EXPECT_EQ(host.params().Count(), k - 1) << k;
    EXPECT_EQ(host.log().Count("add_param"), static_cast<std::size_t>(k)) << k;
    EXPECT_EQ(call->out_data.num_params, 99) << k;
  }
}

TEST(ParamsSetupTest, CopiesNamesWithTheHostsStrcpy) {
  // Group ends keep their empty names without a copy.
  static int copies = 0;
  // The counter is static so that the lambda can use it without a capture, since only a
  // captureless lambda converts to the C function pointer in the table. It is reset here in case
  // the test is repeated in one process.
  copies = 0;
  simhost::InstrumentedHost host(&MainEntry);
  auto call = host.NewCall(PF_Cmd_PARAMS_SETUP);
  // The callback is replaced in a copy, which leaves the host's own table as it was. The copy has
  // to live until Run returns, because in_data points to it.
  PF_UtilCallbacks utils = *host.utils();
  utils.ansi.strcpy = [](A_char* dest, const A_char* src) {
    ++copies;
    return std::strcpy(dest, src);
  };
  call->in_data.utils = &utils;
  ASSERT_EQ(host.Run(*call), PF_Err_NONE);
  // 22 controls less the two group ends.
  EXPECT_EQ(copies, 20);
  EXPECT_STREQ(host.params().Declared(kParamRoughness)->name, "Roughness");
}

}  // namespace
