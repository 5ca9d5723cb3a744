// What a render hands out beside its pixels to a host that offers the rain passes suite
// (hostapi/rain_passes_suite.h), made from the very field and drop lists the render used: the
// surface, through the host's float iterator over the world the host gives for it, and each
// drop of the replay, in the order its ring was added. A host without the suite is asked nothing
// more, and the render's pixels are the same either way.
#pragma once

#include "hostapi/pf_entry.h"
#include "render/frame_setup.h"
#include "ripple/drop_replay.h"

struct CommandContext;

// height_field and replay: the render's field and the replay's lists; null for a frame that does
// not ripple, whose surface is flat at height 0 and which has no drops. slope_scale_x and
// slope_scale_y: those the render's pixels took their slopes with. Returns the host's first
// error, else 0; acquiring the float iterator's suite throws as the render's own does.
PF_Err HandOutRainPasses(CommandContext& context, const FrameSetup& frame,
                         const PF_EffectWorld* height_field, const ReplayScratch* replay,
                         double slope_scale_x, double slope_scale_y);
