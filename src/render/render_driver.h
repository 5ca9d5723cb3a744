// One frame from the input world to the output world, written once for the three pixel depths,
// as a short run of named stages: the frame's setup read (render/frame_setup.h); a frame that
// does not ripple copied from its input; otherwise the height field made (render/height_field.h)
// and the past frames' drops replayed into it, the depth's samplers acquired, the light rig
// built, the pixel job made and the host's pixel iterator run over it
// (render/pixel_iteration.h). The benchmarks call the stages one by one to time them apart.
#pragma once

#include <memory>
#include <vector>

#include "core/pixel_traits.h"
#include "hostapi/pf_entry.h"
#include "light/light_rig.h"
#include "pixel/pixel_job.h"
#include "render/frame_setup.h"
#include "ripple/drop_replay.h"

struct CommandContext;
class ScratchWorld;

template <typename Pixel>
PF_Err RenderDriver(CommandContext& context);

// The frame without ripples: the input as it is. A smart render's output may cover only part of
// the layer, so the input is copied from the place the output covers.
PF_Err CopyInput(CommandContext& context);

// The drops of the past frames added into height_field, made and cleared by CreateHeightField,
// with the replay's lists in lists.
PF_Err ReplayFrameDrops(CommandContext& context, const FrameSetup& frame,
                        ScratchWorld& height_field, ReplayScratch& lists);

// The depth's sampling suite, acquired into the context's cache, where it stays until the call
// ends.
template <typename Pixel>
const typename PixelTraits<Pixel>::SamplingSuite& FrameSamplers(CommandContext& context);

// The rig that lights the frame (render/light_building.h), in the frame's shading space.
template <typename Pixel>
std::unique_ptr<LightRig> FrameLightRig(CommandContext& context, const FrameSetup& frame);

// The job of the frame's pixels over the replayed field, lit by rig, with the sampler of the
// frame's quality; flat_places holds the flat pixels' positions while the job is used.
template <typename Pixel>
PixelJob<Pixel> FramePixelJob(CommandContext& context, const FrameSetup& frame,
                              const typename PixelTraits<Pixel>::SamplingSuite& samplers,
                              const LightRig& rig, const PF_EffectWorld& height_field,
                              std::vector<PF_Fixed>& flat_places);

extern template PF_Err RenderDriver<PF_Pixel8>(CommandContext&);
extern template PF_Err RenderDriver<PF_Pixel16>(CommandContext&);
extern template PF_Err RenderDriver<PF_PixelFloat>(CommandContext&);
