#include "entry/light_controls_ui.h"

#include <array>

#include "host_calls/command_context.h"
#include "params/param_checkout.h"
#include "params/param_index.h"

namespace {

// Types whose controls have no twirly to collapse: layer, checkbox, colour, point, popup,
// arbitrary data and path, as bits over the type numbers 0 to 12.
constexpr A_long kTypesWithoutTwirly = 0x18F1;

bool HasTwirly(PF_ParamType type) {
  return type < 0 || type > 12 || ((kTypesWithoutTwirly >> type) & 1) == 0;
}

PF_Err UpdateParamUI(CommandContext& context, PF_ParamIndex index, const PF_ParamDef& def) {
  return context.suites.ParamUtils()->PF_UpdateParamUI(context.in_data->effect_ref, index, &def);
}

constexpr std::array<PF_ParamIndex, 6> kLightControls = {
    kParamLightIntensity, kParamLightColor,    kParamLightType,
    kParamLightHeight,    kParamLightPosition, kParamLightDirection};

bool ShowsControl(A_long using_choice, A_long light_type, PF_ParamIndex index) {
  if (using_choice != kUsingEffectLight) {
    return false;
  }
  // A distant light is aimed by its direction, a point light placed by its position.
  if (index == kParamLightPosition) {
    return light_type != kLightTypeDistant;
  }
  if (index == kParamLightDirection) {
    return light_type == kLightTypeDistant;
  }
  return true;
}

}  // namespace

PF_Err EnableParam(CommandContext& context, PF_ParamIndex index) {
  PF_ParamDef def = *context.params[index];
  def.ui_flags &= ~PF_PUI_DISABLED;
  return UpdateParamUI(context, index, def);
}

PF_Err DisableParam(CommandContext& context, PF_ParamIndex index) {
  PF_ParamDef def = *context.params[index];
  def.ui_flags |= PF_PUI_DISABLED;
  if (HasTwirly(def.param_type)) {
    def.flags |= PF_ParamFlag_COLLAPSE_TWIRLY;
  }
  return UpdateParamUI(context, index, def);
}

PF_Err UpdateLightControls(CommandContext& context) {
  const A_long using_choice = context.params[kParamUsing]->u.pd.value;
  const A_long light_type = context.params[kParamLightType]->u.pd.value;
  // Every control is updated whatever an earlier update answered, and the first failure is
  // the one reported: a later success must not hide it.
  PF_Err first_err = PF_Err_NONE;
  for (const PF_ParamIndex index : kLightControls) {
    const PF_Err err = ShowsControl(using_choice, light_type, index) ? EnableParam(context, index)
                                                                     : DisableParam(context, index);
    if (first_err == PF_Err_NONE) {
      first_err = err;
    }
  }
  return first_err;
}

PF_Err QueryDynamicFlags(CommandContext& context) {
  PF_InData* in_data = context.in_data;
  const ParamCheckout checkout(in_data, kParamUsing, in_data->current_time, in_data->time_step,
                               in_data->time_scale);
  // Without the value the host's own answer stands: clearing the lights flag on a guess would
  // let the host reuse frames after a light moves.
  if (checkout.failed()) {
    return PF_Err_NONE;
  }
  if (checkout.def().u.pd.value == kUsingEffectLight) {
    context.out_data->out_flags2 &= ~PF_OutFlag2_I_USE_3D_LIGHTS;
  } else {
    context.out_data->out_flags2 |= PF_OutFlag2_I_USE_3D_LIGHTS;
  }
  return PF_Err_NONE;
}
