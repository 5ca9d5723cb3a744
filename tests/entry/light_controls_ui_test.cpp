// The light controls' user interface and the dynamic flag, through MainEntry on the simulated
// host: the six PF_UpdateParamUI calls of both user-interface commands for each "Using" and
// "Light Type" combination, what the user then sees, and the dynamic flag for both "Using"
// values.
#include "entry/light_controls_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/main_entry.h"
#include "host_calls/command_context.h"
#include "params/param_index.h"
#include "simhost/run/host.h"
#include "support/effect_host.h"

namespace {

enum Look { kEnabled, kDisabled };

struct UpdateCase {
  A_long using_choice;
  A_long light_type;
  // For indices 9 to 14, in call order.
  Look looks[6];
};

// clang-format off
const UpdateCase kUpdateCases[] = {
    {kUsingEffectLight, kLightTypeDistant, {kEnabled, kEnabled, kEnabled, kEnabled, kDisabled, kEnabled}},
    {kUsingEffectLight, kLightTypePoint, {kEnabled, kEnabled, kEnabled, kEnabled, kEnabled, kDisabled}},
    {kUsingCompLights, kLightTypeDistant, {kDisabled, kDisabled, kDisabled, kDisabled, kDisabled, kDisabled}},
    {kUsingCompLights, kLightTypePoint, {kDisabled, kDisabled, kDisabled, kDisabled, kDisabled, kDisabled}},
};
// clang-format on

// The three light controls with a twirly: sliders and the angle. Colour, popup and point have
// none.
bool HasTwirly(PF_ParamIndex index) {
  return index == kParamLightIntensity || index == kParamLightHeight ||
         index == kParamLightDirection;
}

class LightControlsTest : public testing::Test {
 protected:
  void Choose(A_long using_choice, A_long light_type) {
    host_.params().SetValue("Using", using_choice);
    host_.params().SetValue("Light Type", light_type);
  }

  testing_support::EffectHost host_;
};

TEST_F(LightControlsTest, BothCommandsMakeTheSixCallsAndLeaveTheLightGroupAsChosen) {
  for (const PF_Cmd cmd : {PF_Cmd_USER_CHANGED_PARAM, PF_Cmd_UPDATE_PARAMS_UI}) {
    for (const UpdateCase& c : kUpdateCases) {
      SCOPED_TRACE("cmd " + std::to_string(cmd) + " using " + std::to_string(c.using_choice) +
                   " type " + std::to_string(c.light_type));
      Choose(c.using_choice, c.light_type);
      host_.log().Clear();
      ASSERT_EQ(host_.Run(cmd), PF_Err_NONE);
      const std::vector<simhost::LoggedCall> updates = host_.log().Of("PF_UpdateParamUI");
      ASSERT_EQ(updates.size(), 6u);
      const simhost::ParamUiState& ui = host_.params().ui();
      for (int i = 0; i < 6; ++i) {
        const PF_ParamIndex index = kParamLightIntensity + i;
        const bool disabled = c.looks[i] == kDisabled;
        EXPECT_EQ(updates[static_cast<std::size_t>(i)].ints[0], index);
        EXPECT_EQ(ui.Disabled(index), disabled) << index;
        EXPECT_EQ(ui.Enabled(index), !disabled) << index;
        // Disabling shuts a twirly; enabling never opens one, and those declared shut stay so.
        EXPECT_EQ(ui.Collapsed(index), HasTwirly(index)) << index;
      }
      // Only the light controls change.
      EXPECT_TRUE(host_.params().ui().Enabled(kParamUsing));
      EXPECT_TRUE(host_.ledger().Balanced()) << host_.ledger().Report();
    }
  }
}

// The update goes by the call's own parameter array, which may hold values the host has not yet
// stored (the user is dragging a popup), and asks the host for nothing: no checkout is made.
TEST_F(LightControlsTest, TheUpdateReadsTheCallsOwnParametersAndChecksNothingOut) {
  for (const UpdateCase& c : kUpdateCases) {
    SCOPED_TRACE("using " + std::to_string(c.using_choice) + " type " +
                 std::to_string(c.light_type));
    // The store holds the opposite of what the call carries.
    Choose(c.using_choice == kUsingEffectLight ? kUsingCompLights : kUsingEffectLight,
           c.light_type == kLightTypeDistant ? kLightTypePoint : kLightTypeDistant);
    auto call = host_.NewCall(PF_Cmd_UPDATE_PARAMS_UI);
    call->param_defs[kParamUsing].u.pd.value = c.using_choice;
    call->param_defs[kParamLightType].u.pd.value = c.light_type;
    host_.log().Clear();
    ASSERT_EQ(host_.Run(*call), PF_Err_NONE);
    const std::vector<simhost::LoggedCall> updates = host_.log().Of("PF_UpdateParamUI");
    ASSERT_EQ(updates.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(updates[i].ints[1], c.looks[i] == kDisabled ? PF_PUI_DISABLED : 0) << i;
    }
    EXPECT_EQ(host_.log().Count("checkout_param"), 0u);
    EXPECT_TRUE(host_.ledger().Balanced()) << host_.ledger().Report();
  }
}

TEST_F(LightControlsTest, DisablingShutsOpenTwirliesAndEnablingNeverClearsAFlag) {
  // The user opened every twirly of the group, then chose the composition's lights.
  Choose(kUsingCompLights, kLightTypePoint);
  auto call = host_.NewCall(PF_Cmd_USER_CHANGED_PARAM);
  for (PF_ParamIndex index = kParamLightIntensity; index <= kParamLightDirection; ++index) {
    call->param_defs[static_cast<std::size_t>(index)].flags = 0;
  }
  ASSERT_EQ(host_.Run(*call), PF_Err_NONE);
  for (const simhost::LoggedCall& update : host_.log().Of("PF_UpdateParamUI")) {
    const PF_ParamIndex index = static_cast<PF_ParamIndex>(update.ints[0]);
    EXPECT_EQ(update.ints[1], PF_PUI_DISABLED) << index;
    EXPECT_EQ(update.ints[2], HasTwirly(index) ? PF_ParamFlag_COLLAPSE_TWIRLY : 0) << index;
  }
  // Back to the effect's distant light: the enabled controls keep the flags they have.
  host_.log().Clear();
  Choose(kUsingEffectLight, kLightTypeDistant);
  ASSERT_EQ(host_.Run(PF_Cmd_USER_CHANGED_PARAM), PF_Err_NONE);
  for (const simhost::LoggedCall& update : host_.log().Of("PF_UpdateParamUI")) {
    const PF_ParamIndex index = static_cast<PF_ParamIndex>(update.ints[0]);
    EXPECT_EQ(update.ints[2], host_.params().Declared(index)->flags) << index;
    EXPECT_EQ(update.ints[1], index == kParamLightPosition ? PF_PUI_DISABLED : 0) << index;
  }
  EXPECT_TRUE(host_.params().ui().Collapsed(kParamLightDirection));
  EXPECT_TRUE(host_.params().ui().Enabled(kParamLightDirection));
}

TEST_F(LightControlsTest, EnablingAndDisablingStartFromTheCallsDefinition) {
  // A definition with every other flag set shows that only the two bits are touched.
  for (const bool enable : {true, false}) {
    auto call = host_.NewCall(PF_Cmd_UPDATE_PARAMS_UI);
    host_.log().Clear();
    PF_ParamDef& def = call->param_defs[kParamLightColor];
    def.ui_flags = enable ? static_cast<PF_ParamUIFlags>(0x7FFFFFFF) : 0;
    def.flags = static_cast<PF_ParamFlags>(0x5A5A0000);
    host_.Run(*call, [&](simhost::Call& c) {
      CommandContext context(&c.in_data, &c.out_data, c.params.data(), nullptr);
      return enable ? EnableParam(context, kParamLightColor)
                    : DisableParam(context, kParamLightColor);
    });
    const simhost::LoggedCall update = host_.log().Of("PF_UpdateParamUI").at(0);
    EXPECT_EQ(update.ints[1], enable ? 0x7FFFFFDF : 0x20);
    // A colour has no twirly, so disabling leaves its flags alone.
    EXPECT_EQ(update.ints[2], 0x5A5A0000);
  }
}

TEST_F(LightControlsTest, DisablingCollapsesEveryTypeOutsideTheNoTwirlySet) {
  struct Case {
    PF_ParamType type;
    bool collapses;
  };
  // clang-format off
  const Case cases[] = {
      {PF_Param_LAYER, false},
      {PF_Param_SLIDER, true},
      {PF_Param_FIX_SLIDER, true},
      {PF_Param_ANGLE, true},
      {PF_Param_CHECKBOX, false},
      {PF_Param_COLOR, false},
      {PF_Param_POINT, false},
      {PF_Param_POPUP, false},
      {PF_Param_CUSTOM, true},
      {PF_Param_NO_DATA, true},
      {PF_Param_FLOAT_SLIDER, true},
      {PF_Param_ARBITRARY_DATA, false},
      {PF_Param_PATH, false},
      {PF_Param_GROUP_START, true},
      {PF_Param_GROUP_END, true},
      {PF_Param_BUTTON, true},
      {-1, true},
      {40, true},
  };
  // clang-format on
  for (const Case& k : cases) {
    auto call = host_.NewCall(PF_Cmd_UPDATE_PARAMS_UI);
    host_.log().Clear();
    call->param_defs[kParamLightHeight].param_type = k.type;
    call->param_defs[kParamLightHeight].flags = 0;
    host_.Run(*call, [&](simhost::Call& c) {
      CommandContext context(&c.in_data, &c.out_data, c.params.data(), nullptr);
      return DisableParam(context, kParamLightHeight);
    });
    EXPECT_EQ(host_.log().Of("PF_UpdateParamUI").at(0).ints[2],
              k.collapses ? PF_ParamFlag_COLLAPSE_TWIRLY : 0)
        << k.type;
  }
}

// A failure is reported even when later calls succeed, and the first one is reported when
// several fail; no failure stops the calls after it.
TEST_F(LightControlsTest, EveryCallIsMadeAndTheFirstFailureIsTheCommandsResult) {
  struct Case {
    std::vector<int> failing_calls;  // each fails with its own code, in this order
    PF_Err result;
  };
  // clang-format off
  const Case cases[] = {
      {{}, PF_Err_NONE},
      {{1}, PF_Err_INVALID_INDEX},
      {{5}, PF_Err_INVALID_INDEX},
      {{6}, PF_Err_INVALID_INDEX},
      {{2, 4}, PF_Err_INVALID_INDEX},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.failing_calls));
    host_.log().Clear();
    PF_Err code = PF_Err_INVALID_INDEX;
    for (int k : c.failing_calls) {
      host_.faults().FailCall("PF_UpdateParamUI", k, code);
      code = PF_Err_OUT_OF_MEMORY;
    }
    EXPECT_EQ(host_.Run(PF_Cmd_UPDATE_PARAMS_UI), c.result);
    EXPECT_EQ(host_.log().Count("PF_UpdateParamUI"), 6u);
  }
}

TEST_F(LightControlsTest, WithoutTheParamUtilsSuiteNothingChangesAndTheCommandFails) {
  host_.faults().MakeSuiteAbsent(kPFParamUtilsSuite, 2);
  Choose(kUsingCompLights, kLightTypeDistant);
  EXPECT_EQ(host_.Run(PF_Cmd_USER_CHANGED_PARAM), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(host_.log().Count("PF_UpdateParamUI"), 0u);
  EXPECT_TRUE(host_.params().ui().Enabled(kParamLightIntensity));
  EXPECT_TRUE(host_.ledger().Balanced()) << host_.ledger().Report();
}

TEST_F(LightControlsTest, DynamicFlagSaysWhetherTheCompositionsLightsAreUsed) {
  struct Case {
    A_long using_choice;
    A_long incoming_flags2;
    A_long answered_flags2;
  };
  const Case cases[] = {
      // Declared at global set-up, cleared for the effect's own light.
      {kUsingEffectLight, 0x08001405, 0x08001401},
      {kUsingEffectLight, 0x00000000, 0x00000000},
      {kUsingCompLights, 0x08001401, 0x08001405},
      {kUsingCompLights, 0x7FFFFFFF, 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    host_.params().SetValue("Using", c.using_choice);
    host_.log().Clear();
    auto call = host_.NewCall(PF_Cmd_QUERY_DYNAMIC_FLAGS);
    call->in_data.current_time = 42;
    // The composition's frame step, not the layer's, goes with the checkout.
    call->in_data.time_step = 3;
    call->in_data.local_time_step = 2;
    call->out_data.out_flags2 = c.incoming_flags2;
    call->out_data.out_flags = 0x1234;
    EXPECT_EQ(host_.Run(*call), PF_Err_NONE);
    EXPECT_EQ(call->out_data.out_flags2, c.answered_flags2) << c.using_choice;
    EXPECT_EQ(call->out_data.out_flags, 0x1234);
    // "Using" read at the current time, and given back.
    const std::vector<simhost::LoggedCall> checkouts = host_.log().Of("checkout_param");
    ASSERT_EQ(checkouts.size(), 1u);
    EXPECT_EQ(checkouts[0].ints[0], kParamUsing);
    EXPECT_EQ(checkouts[0].ints[1], 42);
    EXPECT_EQ(checkouts[0].ints[2], 3);
    EXPECT_EQ(checkouts[0].ints[3], 30);
    EXPECT_TRUE(host_.ledger().Balanced()) << host_.ledger().Report();
  }
}

// Without the value of "Using" the host's flags stand as it passed them: clearing the lights
// flag on a guess would let the host keep a frame after a light moved.
TEST_F(LightControlsTest, DynamicFlagsStayAsTheHostPassedThemWhenUsingCannotBeRead) {
  for (A_long incoming : {A_long{PF_OutFlag2_I_USE_3D_LIGHTS}, A_long{0x08001405}, A_long{0}}) {
    SCOPED_TRACE(incoming);
    host_.log().Clear();
    host_.params().SetValue("Using", kUsingEffectLight);
    host_.faults().FailCall("checkout_param", 1, PF_Err_INTERNAL_STRUCT_DAMAGED);
    auto call = host_.NewCall(PF_Cmd_QUERY_DYNAMIC_FLAGS);
    call->out_data.out_flags2 = incoming;
    EXPECT_EQ(host_.Run(*call), PF_Err_NONE);
    EXPECT_EQ(call->out_data.out_flags2, incoming);
    EXPECT_EQ(host_.log().Count("checkin_param"), 1u);
    EXPECT_TRUE(host_.ledger().Balanced()) << host_.ledger().Report();
  }
}

}  // namespace
