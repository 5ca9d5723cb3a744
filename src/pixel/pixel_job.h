// The record behind the host pixel iterator's refcon: everything the per-pixel routine needs to
// read the surface slope, displace and fold the sampling position, sample the input through the
// host and light the result. Lengths are in full-resolution layer pixels; the fixed scales turn
// layer positions into 16.16 positions in the input world's pixel grid. Made once per render
// on the render thread, then only read while the iterator runs; it owns nothing it points to.
#pragma once

#include "core/height_field_view.h"
#include "core/host_maths.h"
#include "core/pixel_scale.h"
#include "core/pixel_traits.h"
#include "core/render_geometry.h"
#include "hostapi/pf_entry.h"
#include "light/light_rig.h"
#include "pixel/flat_normals.h"

// Which of the host's samplers the render takes: the subpixel sampler in draft, the area sampler
// (a box along the displacement) at high quality.
enum class SampleQuality { kDraft, kHigh };

template <typename Pixel>
struct PixelJob {
  const LightRig* rig;
  // The host's square root, for the normal's length.
  PF_FpLong (*sqrt)(PF_FpLong);
  double displacement;
  HeightFieldView height_field;
  // The fold's extents: the input world's last pixel centre in layer pixels.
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
  // The sampler of the render's quality.
  typename PixelTraits<Pixel>::SampleFunc sample;
  // The flat pixels' normals, lit by the rig.
  FlatNormals<Pixel> flat;
};

// The job of one render. samplers is the depth's sampling suite, from which the sampler of
// quality is taken.
template <typename Pixel>
PixelJob<Pixel> MakePixelJob(const LightRig& rig, double displacement, const HostMaths& maths,
                             const HeightFieldView& height_field, const PixelScale& pixel_scale,
                             const RenderGeometry& geometry, PF_ProgPtr effect_ref,
                             PF_EffectWorld* input,
                             const typename PixelTraits<Pixel>::SamplingSuite& samplers,
                             SampleQuality quality) {
  using Traits = PixelTraits<Pixel>;
  PF_SampPB sample_template{};
  sample_template.src = input;
  return PixelJob<Pixel>{
      .rig = &rig,
      .sqrt = maths.sqrt,
      .displacement = displacement,
      .height_field = height_field,
      .max_x = geometry.last_centre_x,
      .max_y = geometry.last_centre_y,
      .inverse_scale_x = pixel_scale.inverse_scale_x,
      .inverse_scale_y = pixel_scale.inverse_scale_y,
      .fixed_scale_x = pixel_scale.fixed_scale_x,
      .fixed_scale_y = pixel_scale.fixed_scale_y,
      .slope_scale_x = -pixel_scale.scale_x,
      .slope_scale_y = -pixel_scale.scale_y,
      .pixel_offset_x = geometry.pixel_offset_x,
      .pixel_offset_y = geometry.pixel_offset_y,
      .effect_ref = effect_ref,
      .sample_template = sample_template,
      .sample = quality == SampleQuality::kHigh ? samplers.*Traits::kAreaSample
                                                : samplers.*Traits::kSubpixelSample,
      .flat = FlatNormals<Pixel>(rig, maths.sqrt),
  };
}
