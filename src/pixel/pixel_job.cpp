/*
 * Prepares and starts a render's per-pixel pass in three steps: the host samplers of the pixel
 * depth are fetched, a job record is filled with them and the render's numbers, and the host
 * iterator runs over the output with that record as refcon. The record carries no pixel type, so
 * samplers and iteration must be instantiated for the same depth. It holds plain pointers to the
 * rig, the height field and the host's data, which must outlive the iteration.
 */
#include "pixel/pixel_job.h"

#include "host/command_context.h"
#include "host/suite_cache.h"
#include "pixel/render_pixel.h"

// Sets the sampler members of one depth only, so a job filled from them serves that depth alone. A
// type that is neither the 8-bit nor the 16-bit pixel takes the float branch.
template <typename Pixel>
Samplers SelectSamplers(CommandContext& context) {
  Samplers samplers{};
  if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
    const PF_Sampling8Suite1* suite = context.suites.Sampling8();
    samplers.area_sampler.sample8 = suite->area_sample;
    samplers.subpixel_sampler.sample8 = suite->subpixel_sample;
  } else if constexpr (std::is_same_v<Pixel, PF_Pixel16>) {
    const PF_Sampling16Suite1* suite = context.suites.Sampling16();
    samplers.area_sampler.sample16 = suite->area_sample16;
    samplers.subpixel_sampler.sample16 = suite->subpixel_sample16;
  } else {
    const PF_SamplingFloatSuite1* suite = context.suites.SamplingFloat();
    samplers.area_sampler.sample_float = suite->area_sample_float;
    samplers.subpixel_sampler.sample_float = suite->subpixel_sample_float;
  }
  return samplers;
}

PixelJob FillPixelJob(const LightRig& rig, double displacement, const CommandContext& context,
                      PF_EffectWorld* height_field, const PixelScale& pixel_scale,
                      const RenderGeometry& geometry, const Samplers& samplers) {
  PixelJob job{};
  job.rig = &rig;
  job.displacement = displacement;
  job.high_quality = context.high_quality;
  job.height_field = height_field;
  // Bytes to 4-byte heights: a rowbytes of 64 puts the next row 16 floats on.
  job.height_pitch = height_field->rowbytes >> 2;
  job.max_x = geometry.layer_width - 1.0;
  job.max_y = geometry.layer_height - 1.0;
  job.inverse_scale_x = pixel_scale.inverse_scale_x;
  job.inverse_scale_y = pixel_scale.inverse_scale_y;
  job.fixed_scale_x = pixel_scale.fixed_scale_x;
  job.fixed_scale_y = pixel_scale.fixed_scale_y;
  // Negated because the slope starts from neighbour minus pixel: heights 2 at the left and 5 here,
  // at scale 1, give (2 - 5) * -1 = 3, a rise.
  job.slope_scale_x = -pixel_scale.scale_x;
  job.slope_scale_y = -pixel_scale.scale_y;
  job.pixel_offset_x = geometry.pixel_offset_x;
  job.pixel_offset_y = geometry.pixel_offset_y;
  job.effect_ref = context.in_data->effect_ref;
  job.sample_template = PF_SampPB{};
  job.sample_template.src = context.input;
  job.in_data = context.in_data;
  job.area_sampler = samplers.area_sampler;
  job.subpixel_sampler = samplers.subpixel_sampler;
  return job;
}

template <typename Pixel>
PF_Err IteratePixels(CommandContext& context, const PixelJob& job) {
  PF_InData* in_data = context.in_data;
  // The host never writes through refcon; it only hands it back to the routine.
  void* refcon = const_cast<PixelJob*>(&job);
  const A_long progress_final = context.output->height;
  if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
    // No source world, as the routine never reads its input pixel, and no area, so the whole
    // output is covered.
    return in_data->utils->iterate(in_data, 0, progress_final, nullptr, nullptr, refcon,
                                   &RenderPixel8, context.output);
  } else if constexpr (std::is_same_v<Pixel, PF_Pixel16>) {
    return in_data->utils->iterate16(in_data, 0, progress_final, nullptr, nullptr, refcon,
                                     &RenderPixel16, context.output);
  } else {
    // Held for this iteration only; the cache gives it back also when an exception passes.
    SuiteCache iterator_suites(in_data->pica_basicP);
    const PF_iterateFloatSuite1* suite = iterator_suites.IterateFloat();
    return suite->iterate(in_data, 0, progress_final, nullptr, nullptr, refcon, &RenderPixelFloat,
                          context.output);
  }
}

// The template bodies live here, so other units can link to these three depths alone.
template Samplers SelectSamplers<PF_Pixel8>(CommandContext&);
template Samplers SelectSamplers<PF_Pixel16>(CommandContext&);
template Samplers SelectSamplers<PF_PixelFloat>(CommandContext&);
template PF_Err IteratePixels<PF_Pixel8>(CommandContext&, const PixelJob&);
template PF_Err IteratePixels<PF_Pixel16>(CommandContext&, const PixelJob&);
template PF_Err IteratePixels<PF_PixelFloat>(CommandContext&, const PixelJob&);
