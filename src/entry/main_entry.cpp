/*
 * Routes each host command to its handler and returns the handler's result code to the host.
 * MainEntry passes its arguments through a guard to Dispatch, which switches on the selector.
 * Commands that work on controls or pixels get a CommandContext that lives only for that call, so
 * nothing is carried here from one command to the next.
 */
#include "entry/main_entry.h"

#include "entry/about.h"
#include "entry/light_controls_ui.h"
#include "entry/render_dispatch.h"
#include "entry/smart_render.h"
#include "host_calls/command_context.h"
#include "host_calls/command_guard.h"
#include "params/params_setup.h"
#include "resources/effect_identity.h"

namespace {

// Selectors as unsigned numbers, so a negative selector is simply one more unanswered value.
enum : A_u_long {
  kAbout = PF_Cmd_ABOUT,
  kGlobalSetup = PF_Cmd_GLOBAL_SETUP,
  kParamsSetup = PF_Cmd_PARAMS_SETUP,
  kRender = PF_Cmd_RENDER,
  kUserChangedParam = PF_Cmd_USER_CHANGED_PARAM,
  kUpdateParamsUi = PF_Cmd_UPDATE_PARAMS_UI,
  kQueryDynamicFlags = PF_Cmd_QUERY_DYNAMIC_FLAGS,
  kSmartPreRender = PF_Cmd_SMART_PRE_RENDER,
  kSmartRender = PF_Cmd_SMART_RENDER,
};

// The effect's version and its global flags, ORed into what the host passed so the host's own
// bits survive.
PF_Err GlobalSetup(PF_OutData* out_data) {
  out_data->my_version = identity::kEffectVersion;
  out_data->out_flags |= identity::kGlobalOutFlags;
  out_data->out_flags2 |= identity::kGlobalOutFlags2;
  return PF_Err_NONE;
}

PF_Err Dispatch(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                PF_LayerDef* output, void* extra) {
  switch (static_cast<A_u_long>(cmd)) {
    case kAbout:
      return About(in_data, out_data);
    case kGlobalSetup:
      return GlobalSetup(out_data);
    case kParamsSetup:
      return ParamsSetup(in_data, out_data, params);
    case kRender: {
      CommandContext context(in_data, out_data, params, output);
      // The plain render takes its input world from parameter 0, the layer parameter; the smart
      // path sets its own input after checkout.
      context.input = &params[0]->u.ld;
      return DispatchRender(context);
    }
    // Both commands share one handler because it recomputes every light control from the current
    // popup values, whichever control changed.
    case kUserChangedParam:
    case kUpdateParamsUi: {
      CommandContext context(in_data, out_data, params, nullptr);
      return UpdateLightControls(context);
    }
    case kQueryDynamicFlags: {
      CommandContext context(in_data, out_data, params, nullptr);
      return QueryDynamicFlags(context);
    }
    case kSmartPreRender: {
      // No output world is passed here or for the smart render, which checks its own out later.
      CommandContext context(in_data, out_data, params, nullptr);
      // What extra points to depends on the selector, so each cast holds only within its own case.
      return SmartPreRender(context, static_cast<PF_PreRenderExtra*>(extra));
    }
    case kSmartRender: {
      CommandContext context(in_data, out_data, params, nullptr);
      return SmartRender(context, static_cast<PF_SmartRenderExtra*>(extra));
    }
    default:
      return PF_Err_NONE;
  }
}

}  // namespace

extern "C" PLINKET_EXPORT PF_Err MainEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                           PF_ParamDef* params[], PF_LayerDef* output,
                                           void* extra) {
  // Contexts live inside Dispatch, so they are already destroyed when an exception reaches the
  // guard.
  return RunGuarded([&] { return Dispatch(cmd, in_data, out_data, params, output, extra); });
}
