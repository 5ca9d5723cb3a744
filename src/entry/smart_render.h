// The two-step smart render: the pre-render asks the host for the whole input layer, whatever
// area is requested, and states the result rectangle; the render checks out the input and
// output worlds and runs the render driver of the output's depth. Rectangles are in the layer's
// host (downsampled) pixels.
#pragma once

#include "hostapi/pf_entry.h"

struct CommandContext;

// PF_Cmd_SMART_PRE_RENDER. Leaves extra's output untouched when a layer checkout fails.
PF_Err SmartPreRender(CommandContext& context, PF_PreRenderExtra* extra);

// PF_Cmd_SMART_RENDER. Fills the context's input, output and smart_extra before dispatching.
PF_Err SmartRender(CommandContext& context, PF_SmartRenderExtra* extra);

// Clamps each coordinate of rect into bounds on its own axis; an empty bounds replaces rect, so
// a request wholly outside bounds collapses onto bounds' border.
void ClampRect(PF_LRect& rect, const PF_LRect& bounds);
