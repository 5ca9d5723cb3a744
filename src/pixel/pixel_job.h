// The record behind the host pixel iterator's refcon: everything the per-pixel routine needs to
// read the surface slope, displace and fold the sampling position, sample the input through the
// host and light the result. Lengths are in full-resolution layer pixels; the fixed scales turn
// layer positions into 16.16 positions in the input world's pixel grid. Made once per render
// on the render thread, then only read while the iterator runs; it owns nothing it points to.
#pragma once

#include <vector>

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
  // How far the sloped pixels' quick fold reaches along x and y (see QuickFoldExtent), worked
  // out by PrepareFlatPixels.
  double quick_fold_extent_x = 0.0;
  double quick_fold_extent_y = 0.0;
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
  // Where the flat pixels of column x and row y sample, in 16.16 (flat_x[x], flat_y[y]), and
  // the block they sample with (in draft the template): worked out by PrepareFlatPixels.
  const PF_Fixed* flat_x = nullptr;
  const PF_Fixed* flat_y = nullptr;
  PF_SampPB flat_block{};
};

// Works out the flat pixels' sampling from the job's other fields, for the routine of quality,
// into places (made the field's width plus its height long), which the caller keeps while the
// job is used, and the reach of the sloped pixels' quick fold. MakePixelJob calls it; so must
// whoever changes those fields afterwards.
template <typename Pixel>
void PrepareFlatPixels(PixelJob<Pixel>& job, SampleQuality quality, std::vector<PF_Fixed>& places);

extern template void PrepareFlatPixels<PF_Pixel8>(PixelJob<PF_Pixel8>&, SampleQuality,
                                                  std::vector<PF_Fixed>&);
extern template void PrepareFlatPixels<PF_Pixel16>(PixelJob<PF_Pixel16>&, SampleQuality,
                                                   std::vector<PF_Fixed>&);
extern template void PrepareFlatPixels<PF_PixelFloat>(PixelJob<PF_PixelFloat>&, SampleQuality,
                                                      std::vector<PF_Fixed>&);

// The job of one render. samplers is the depth's sampling suite, from which the sampler of
// quality is taken; flat_places holds the flat pixels' positions for as long as the job is used.
template <typename Pixel>
PixelJob<Pixel> MakePixelJob(const LightRig& rig, double displacement, const HostMaths& maths,
                             const HeightFieldView& height_field, const PixelScale& pixel_scale,
                             const RenderGeometry& geometry, PF_ProgPtr effect_ref,
                             PF_EffectWorld* input,
                             const typename PixelTraits<Pixel>::SamplingSuite& samplers,
                             SampleQuality quality, std::vector<PF_Fixed>& flat_places) {
  using Traits = PixelTraits<Pixel>;
  PF_SampPB sample_template{};
  sample_template.src = input;
  PixelJob<Pixel> job{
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
  PrepareFlatPixels(job, quality, flat_places);
  return job;
}
