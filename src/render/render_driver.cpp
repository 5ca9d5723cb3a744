#include "render/render_driver.h"

#include <memory>
#include <vector>

#include "core/frame_timing.h"
#include "core/height_field_view.h"
#include "core/host_maths.h"
#include "core/pixel_scale.h"
#include "core/render_geometry.h"
#include "host_calls/command_context.h"
#include "host_calls/scratch_world.h"
#include "light/light_rig.h"
#include "params/param_index.h"
#include "params/param_readers.h"
#include "pixel/pixel_job.h"
#include "render/height_field.h"
#include "render/host_replay.h"
#include "render/light_building.h"
#include "render/pixel_iteration.h"
#include "ripple/drop_replay.h"

namespace {

// The frame without ripples: the input as it is. A smart render's output may cover only part of
// the layer, so the input is copied from the place the output covers; when the output lies
// exactly on the input the whole world is copied.
PF_Err CopyInput(CommandContext& context) {
  PF_InData* in_data = context.in_data;
  PF_EffectWorld* input = context.input;
  PF_EffectWorld* output = context.output;
  const A_long offset_x = output->origin_x - input->origin_x;
  const A_long offset_y = output->origin_y - input->origin_y;
  if (offset_x == 0 && offset_y == 0 && output->width == input->width &&
      output->height == input->height) {
    return in_data->utils->copy(in_data->effect_ref, input, output, nullptr, nullptr);
  }
  PF_Rect covered{offset_x, offset_y, offset_x + output->width, offset_y + output->height};
  return in_data->utils->copy(in_data->effect_ref, input, output, &covered, nullptr);
}

}  // namespace

template <typename Pixel>
PF_Err RenderDriver(CommandContext& context) {
  PF_InData* in_data = context.in_data;
  const PixelScale scale(*in_data);
  const double longevity = ReadSlider(in_data, kParamLongevity, in_data->current_time,
                                      in_data->time_step, in_data->time_scale);
  const double displacement = ReadSlider(in_data, kParamDisplacement, in_data->current_time,
                                         in_data->time_step, in_data->time_scale);
  const RenderGeometry geometry(in_data, scale, context.input, context.output,
                                context.smart_extra != nullptr);
  const FrameTiming timing(*in_data);

  if (longevity == 0.0 || timing.local_time_step == 0) {
    return CopyInput(context);
  }
  const double frames_per_second =
      static_cast<double>(timing.time_scale) / static_cast<double>(timing.local_time_step);
  const double longevity_frames = longevity * frames_per_second;
  if (longevity_frames < 0.0) {
    return CopyInput(context);
  }

  // Declared before the field so that, on every way out, the field is given back first and the
  // rig, the replay's lists and the flat pixels' positions destroyed after it.
  ReplayScratch replay_lists;
  std::unique_ptr<LightRig> rig;
  std::vector<PF_Fixed> flat_places;
  ScratchWorld height_field(&context);
  PF_Err err = CreateHeightField(context, height_field);
  if (err != PF_Err_NONE) {
    return err;
  }
  const HostMaths maths = MathsOf(in_data->utils->ansi);
  const HeightFieldView field(*height_field.World());
  HostReplay replay(in_data, timing, height_field.World());
  err = ReplayDrops(timing, scale, geometry, longevity_frames, maths, replay, field, replay_lists);
  if (err != PF_Err_NONE) {
    return err;
  }

  // The sampling suite stays acquired in the context's cache until the call ends.
  const auto& samplers = *context.suites.Get<typename PixelTraits<Pixel>::SamplingSuite>();
  rig = BuildLightRig<Pixel>(context, scale.inverse_scale_x, scale.inverse_scale_y,
                             geometry.extent_width, geometry.extent_height,
                             geometry.origin_offset_x, geometry.origin_offset_y);
  const SampleQuality quality = context.high_quality ? SampleQuality::kHigh : SampleQuality::kDraft;
  const PixelJob<Pixel> job =
      MakePixelJob<Pixel>(*rig, displacement, maths, field, scale, geometry, in_data->effect_ref,
                          context.input, samplers, quality, flat_places);
  err = IteratePixels<Pixel>(context, job, quality);

  height_field.Release();
  rig.reset();
  return err;
}

template PF_Err RenderDriver<PF_Pixel8>(CommandContext&);
template PF_Err RenderDriver<PF_Pixel16>(CommandContext&);
template PF_Err RenderDriver<PF_PixelFloat>(CommandContext&);
