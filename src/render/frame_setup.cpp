/*
 * Gathers the values that fix how one frame is rendered into a FrameSetup. ReadFrameSetup reads
 * the two sliders at the current time and passes them to MakeFrameSetup, which derives the rest
 * from the context and turns the longevity into frames.
 */
#include "render/frame_setup.h"

#include "host_calls/call_records.h"
#include "host_calls/command_context.h"
#include "params/param_index.h"
#include "params/param_readers.h"

FrameSetup ReadFrameSetup(CommandContext& context) {
  PF_InData* in_data = context.in_data;
  const double longevity = ReadSlider(in_data, kParamLongevity, in_data->current_time,
                                      in_data->time_step, in_data->time_scale);
  const double displacement = ReadSlider(in_data, kParamDisplacement, in_data->current_time,
                                         in_data->time_step, in_data->time_scale);
  return MakeFrameSetup(context, longevity, displacement);
}

FrameSetup MakeFrameSetup(const CommandContext& context, double longevity, double displacement) {
  const PF_InData& in_data = *context.in_data;
  const PixelScale scale(GridOf(in_data));
  const HostMaths maths = MathsOf(in_data.utils->ansi);
  const RenderGeometry geometry(LayerSizeOf(in_data), scale, PlacementOf(*context.input),
                                PlacementOf(*context.output), context.smart_extra != nullptr,
                                maths);
  const FrameTiming timing(ClockOf(in_data));

  double longevity_frames = 0.0;
  // The local time step is the divisor below, so a zero step means no ripples.
  bool ripples = longevity != 0.0 && timing.local_time_step != 0;
  if (ripples) {
    const double frames_per_second =
        static_cast<double>(timing.time_scale) / static_cast<double>(timing.local_time_step);
    longevity_frames = longevity * frames_per_second;
    // Longevity 2 at time scale 30 and step 1 lasts 60 frames; step -1 gives -60, which turns
    // ripples off but stays in longevity_frames. A NaN passes this test.
    ripples = !(longevity_frames < 0.0);
  }
  return FrameSetup{
      scale,        geometry,
      timing,       maths,
      displacement, longevity_frames,
      ripples,      context.high_quality ? SampleQuality::kHigh : SampleQuality::kDraft};
}
