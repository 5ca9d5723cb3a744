// Keeps the host's view of the "Light" group in step with the chosen light: which of the six
// light controls the user can edit, and whether the render depends on the composition's lights.
#pragma once

#include "hostapi/pf_callbacks.h"

struct CommandContext;

// The handler of both PF_Cmd_USER_CHANGED_PARAM and PF_Cmd_UPDATE_PARAMS_UI, from the popup
// values in the call's parameter array. All six controls are updated whatever earlier updates
// returned; the result is that of the last one.
PF_Err UpdateLightControls(CommandContext& context);

// Change one control's look through the host, starting from the call's definition of it.
// Enabling never clears a collapsed twirly; disabling also collapses controls that have one.
PF_Err EnableParam(CommandContext& context, PF_ParamIndex index);
PF_Err DisableParam(CommandContext& context, PF_ParamIndex index);

// The handler of PF_Cmd_QUERY_DYNAMIC_FLAGS: declares the composition's lights in use exactly
// when "Using" is on "AE Lights" at the current time.
PF_Err QueryDynamicFlags(CommandContext& context);
