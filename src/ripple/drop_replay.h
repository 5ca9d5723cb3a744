// Rebuilds the water surface of the current frame from the drops of the past frames of the
// longevity window, each frame's drops regenerated from its own time and added at the size they
// have reached by now. Reports progress once per past frame that has candidates and a positive
// amplitude, whether or not any of its rings reach the field, and stops at the first non-zero
// answer from the host.
#pragma once

#include "core/frame_timing.h"
#include "core/pixel_scale.h"
#include "core/render_geometry.h"
#include "hostapi/pf_entry.h"

struct CommandContext;

// longevity_frames: the life of a drop in local frame steps. height_field: the cleared field.
// Returns 0, or the host's answer to a progress report that asked to stop.
PF_Err ReplayDrops(CommandContext& context, const FrameTiming& timing, const PixelScale& scale,
                   const RenderGeometry& geometry, double longevity_frames,
                   PF_EffectWorld& height_field);
