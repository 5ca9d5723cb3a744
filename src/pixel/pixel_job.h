// The record behind the host pixel iterator's refcon: everything the per-pixel routine needs to
// read the surface slope, displace and fold the sampling position, sample the input through the
// host and light the result. Lengths are in full-resolution layer pixels; the fixed scales turn
// layer positions into 16.16 positions in the input world's pixel grid. Filled once per render
// on the render thread, then only read while the iterator runs; it owns nothing it points to.
#pragma once

#include <type_traits>

#include "core/pixel_scale.h"
#include "core/pixel_traits.h"
#include "core/render_geometry.h"
#include "hostapi/pf_entry.h"
#include "light/light_rig.h"

struct CommandContext;

// One sampling function of the host; the member of the render's depth is the one in use.
union PixelSampler {
  PF_Sample8Func sample8;
  PF_Sample16Func sample16;
  PF_SampleFloatFunc sample_float;
};

template <typename Pixel>
typename PixelTraits<Pixel>::SampleFunc SamplerOf(const PixelSampler& sampler) {
  if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
    return sampler.sample8;
  } else if constexpr (std::is_same_v<Pixel, PF_Pixel16>) {
    return sampler.sample16;
  } else {
    return sampler.sample_float;
  }
}

struct Samplers {
  PixelSampler area_sampler;
  PixelSampler subpixel_sampler;
};

struct PixelJob {
  const LightRig* rig;
  double displacement;
  bool high_quality;
  PF_EffectWorld* height_field;
  // Floats from one row of heights to the next.
  A_long height_pitch;
  double max_x;
  double max_y;
  double inverse_scale_x;
  double inverse_scale_y;
  double fixed_scale_x;
  double fixed_scale_y;
  // Negated scales, so a height difference to a neighbour becomes a rise per layer pixel.
  double slope_scale_x;
  double slope_scale_y;
  double pixel_offset_x;
  double pixel_offset_y;
  PF_ProgPtr effect_ref;
  // src is the input layer; radii, area and every other field 0.
  PF_SampPB sample_template;
  PF_InData* in_data;
  PixelSampler area_sampler;
  PixelSampler subpixel_sampler;
};

// The area and subpixel samplers of the depth's sampling suite, which stays acquired in the
// context's cache until the call ends. A suite the host lacks is thrown as
// PF_Err_BAD_CALLBACK_PARAM.
template <typename Pixel>
Samplers SelectSamplers(CommandContext& context);

PixelJob FillPixelJob(const LightRig& rig, double displacement, const CommandContext& context,
                      PF_EffectWorld* height_field, const PixelScale& pixel_scale,
                      const RenderGeometry& geometry, const Samplers& samplers);

// Runs the host's iterator of the depth over the whole output world with the job and returns its
// result unchanged. The float iterator's suite is held only for the iteration; its absence is
// thrown as PF_Err_BAD_CALLBACK_PARAM.
template <typename Pixel>
PF_Err IteratePixels(CommandContext& context, const PixelJob& job);

extern template Samplers SelectSamplers<PF_Pixel8>(CommandContext&);
extern template Samplers SelectSamplers<PF_Pixel16>(CommandContext&);
extern template Samplers SelectSamplers<PF_PixelFloat>(CommandContext&);
extern template PF_Err IteratePixels<PF_Pixel8>(CommandContext&, const PixelJob&);
extern template PF_Err IteratePixels<PF_Pixel16>(CommandContext&, const PixelJob&);
extern template PF_Err IteratePixels<PF_PixelFloat>(CommandContext&, const PixelJob&);
