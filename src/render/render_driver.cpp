/*
 * Runs one frame through its stages, each handing its result to the next. The replay writes
 * heights into the scratch world, the pixel job is made over that world with the rig and the
 * samplers, and the rain passes reuse the same field, the replay's lists and the job's slope
 * scales. The field must therefore be complete before the pixels are iterated, and field and lists
 * must live until the rain passes return. The first host error ends the frame and is returned.
 */
#include "render/render_driver.h"

#include "core/height_field_view.h"
#include "core/pixel_traits.h"
#include "host_calls/command_context.h"
#include "host_calls/scratch_world.h"
#include "render/height_field.h"
#include "render/host_replay.h"
#include "render/light_building.h"
#include "render/pixel_iteration.h"
#include "render/rain_passes.h"

PF_Err CopyInput(CommandContext& context) {
  PF_InData* in_data = context.in_data;
  PF_EffectWorld* input = context.input;
  PF_EffectWorld* output = context.output;
  const A_long offset_x = output->origin_x - input->origin_x;
  const A_long offset_y = output->origin_y - input->origin_y;
  // When the output lies exactly on the input the whole world is copied.
  if (offset_x == 0 && offset_y == 0 && output->width == input->width &&
      output->height == input->height) {
    return in_data->utils->copy(in_data->effect_ref, input, output, nullptr, nullptr);
  }
  // The rectangle is in input pixels and has the output's size, so nothing is scaled: with the
  // input's origin_x at 0, the output's at 40 and an output width of 100, columns 40 up to but not
  // including 140 are copied.
  PF_Rect covered{offset_x, offset_y, offset_x + output->width, offset_y + output->height};
  return in_data->utils->copy(in_data->effect_ref, input, output, &covered, nullptr);
}

// HostReplay and the height view are made over the same world: the host iterates bands on it while
// the rings are added through the view. Both are needed for this call only, whereas lists has to
// outlast it for the rain passes.
PF_Err ReplayFrameDrops(CommandContext& context, const FrameSetup& frame,
                        ScratchWorld& height_field, ReplayScratch& lists) {
  HostReplay replay(context.in_data, frame.timing, height_field.World());
  return ReplayDrops(frame.timing, frame.scale, frame.geometry, frame.longevity_frames, frame.maths,
                     replay, HeightFieldView(*height_field.World()), lists);
}

template <typename Pixel>
const typename PixelTraits<Pixel>::SamplingSuite& FrameSamplers(CommandContext& context) {
  return *context.suites.Get<typename PixelTraits<Pixel>::SamplingSuite>();
}

template <typename Pixel>
std::unique_ptr<LightRig> FrameLightRig(CommandContext& context, const FrameSetup& frame) {
  return BuildLightRig<Pixel>(context, frame.scale.inverse_scale_x, frame.scale.inverse_scale_y,
                              frame.geometry.extent_width, frame.geometry.extent_height,
                              frame.geometry.origin_offset_x, frame.geometry.origin_offset_y);
}

template <typename Pixel>
PixelJob<Pixel> FramePixelJob(CommandContext& context, const FrameSetup& frame,
                              const typename PixelTraits<Pixel>::SamplingSuite& samplers,
                              const LightRig& rig, const PF_EffectWorld& height_field,
                              std::vector<PF_Fixed>& flat_places) {
  return MakePixelJob<Pixel>(rig, frame.displacement, frame.maths, HeightFieldView(height_field),
                             frame.scale, frame.geometry, context.in_data->effect_ref,
                             context.input, samplers, frame.quality, flat_places);
}

template <typename Pixel>
PF_Err RenderDriver(CommandContext& context) {
  const FrameSetup frame = ReadFrameSetup(context);
  if (!frame.ripples) {
    const PF_Err err = CopyInput(context);
    // If the copy failed, nothing is handed out. No pixel job exists on this path to give the
    // slope scales, so they are the frame's own scales negated.
    return err != PF_Err_NONE ? err
                              : HandOutRainPasses(context, frame, nullptr, nullptr,
                                                  -frame.scale.scale_x, -frame.scale.scale_y);
  }
  // Declared before the field so that, on every way out, the field is given back first and the
  // rig, the replay's lists and the flat pixels' positions destroyed after it.
  ReplayScratch replay_lists;
  std::unique_ptr<LightRig> rig;
  std::vector<PF_Fixed> flat_places;
  ScratchWorld height_field(&context);
  // The replay adds to what the field already holds, so the clearing done here has to come first.
  PF_Err err = CreateHeightField(context, height_field);
  if (err != PF_Err_NONE) {
    return err;
  }
  err = ReplayFrameDrops(context, frame, height_field, replay_lists);
  if (err != PF_Err_NONE) {
    return err;
  }
  // Samplers and lights are fetched only after the replay, so a frame stopped during the replay
  // never reads the lights.
  const auto& samplers = FrameSamplers<Pixel>(context);
  rig = FrameLightRig<Pixel>(context, frame);
  const PixelJob<Pixel> job =
      FramePixelJob<Pixel>(context, frame, samplers, *rig, *height_field.World(), flat_places);
  err = IteratePixels<Pixel>(context, job, frame.quality);
  // After a failed or stopped iteration no passes are handed out. The field must still be held
  // here, since the surface pass takes its heights from it.
  if (err == PF_Err_NONE) {
    err = HandOutRainPasses(context, frame, height_field.World(), &replay_lists, job.slope_scale_x,
                            job.slope_scale_y);
  }

  // Success and an error from the last two stages both arrive here. The field goes before the rig,
  // as it does when the destructors run on the early returns; the job must not be used past this
  // point.
  height_field.Release();
  rig.reset();
  return err;
}

template PF_Err RenderDriver<PF_Pixel8>(CommandContext&);
template PF_Err RenderDriver<PF_Pixel16>(CommandContext&);
template PF_Err RenderDriver<PF_PixelFloat>(CommandContext&);
// The stage templates are defined in this file, so a stage called from elsewhere needs an explicit
// instance for each depth; without it such a call would not link.
template const PF_Sampling8Suite1& FrameSamplers<PF_Pixel8>(CommandContext&);
template const PF_Sampling16Suite1& FrameSamplers<PF_Pixel16>(CommandContext&);
template const PF_SamplingFloatSuite1& FrameSamplers<PF_PixelFloat>(CommandContext&);
template std::unique_ptr<LightRig> FrameLightRig<PF_Pixel8>(CommandContext&, const FrameSetup&);
template std::unique_ptr<LightRig> FrameLightRig<PF_Pixel16>(CommandContext&, const FrameSetup&);
template std::unique_ptr<LightRig> FrameLightRig<PF_PixelFloat>(CommandContext&, const FrameSetup&);
template PixelJob<PF_Pixel8> FramePixelJob<PF_Pixel8>(CommandContext&, const FrameSetup&,
                                                      const PF_Sampling8Suite1&, const LightRig&,
                                                      const PF_EffectWorld&,
                                                      std::vector<PF_Fixed>&);
template PixelJob<PF_Pixel16> FramePixelJob<PF_Pixel16>(CommandContext&, const FrameSetup&,
                                                        const PF_Sampling16Suite1&, const LightRig&,
                                                        const PF_EffectWorld&,
                                                        std::vector<PF_Fixed>&);
template PixelJob<PF_PixelFloat> FramePixelJob<PF_PixelFloat>(CommandContext&, const FrameSetup&,
                                                              const PF_SamplingFloatSuite1&,
                                                              const LightRig&,
                                                              const PF_EffectWorld&,
                                                              std::vector<PF_Fixed>&);
