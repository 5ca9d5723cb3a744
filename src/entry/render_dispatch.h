// The one switch on the pixel depth: runs the render driver of the output world's depth, from the
// pixel format the context asks the host for.
#pragma once

#include "hostapi/pf_basic.h"

struct CommandContext;

// PF_Err_BAD_CALLBACK_PARAM for a format the effect does not render.
PF_Err DispatchRender(CommandContext& context);
