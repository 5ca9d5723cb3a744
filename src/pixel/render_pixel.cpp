#include "pixel/render_pixel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/pixel_traits.h"
#include "core/truncation.h"
#include "pixel/mirror_into_range.h"
#include "pixel/pixel_job.h"
#include "pixel/surface_normal.h"

namespace {

// A box radius beyond this many layer pixels costs more than it shows.
constexpr double kMaxRadius = 64.0;
constexpr double kHalfPixelFixed = 32768.0;

// The fold's period and offset for a box of radius r: positions stay r inside both edges unless
// the layer is too narrow for the box, when everything folds about its middle.
double FoldAreaPosition(double s, double extent, double r) {
  double period = extent - 2.0 * r;
  double offset = r;
  if (period < 1.0) {
    period = extent * 0.5;
    offset = extent * 0.5;
  }
  return MirrorIntoRange(s, extent, period, offset);
}

}  // namespace

template <typename Pixel, SampleQuality kQuality>
PF_Err RenderPixel(void* refcon, A_long x, A_long y, Pixel* /*in*/, Pixel* out) {
  using Traits = PixelTraits<Pixel>;
  const PixelJob<Pixel>& job = *static_cast<const PixelJob<Pixel>*>(refcon);

  const HeightRow row = job.height_field.Row(y);
  const double h = row.At(x);
  const double h_left = x == 0 ? h : static_cast<double>(row.At(x - 1));
  const double h_up = y == 0 ? h : static_cast<double>(job.height_field.Row(y - 1).At(x));

  const double gx = (h_left - h) * job.slope_scale_x;
  const double gy = (h_up - h) * job.slope_scale_y;
  // Most pixels are flat: their normal and, for parallel lights, its shading are the render's.
  const FlatShading<Pixel>* const flat = job.flat.Find(gx, gy);
  // Read in place for a flat pixel rather than copied: nothing of it need outlive the sampler's
  // call on the stack.
  Vector3 sloped;
  if (flat == nullptr) {
    sloped = ScaledNormal(gx, gy, NormalScale(gx, gy, job.sqrt));
  }
  const Vector3& normal = flat != nullptr ? flat->fixed.normal : sloped;

  // The lights sit in the output world's frame; the pixel offset only carries the sampling
  // position over to the input world.
  const double light_x = static_cast<double>(x) * job.inverse_scale_x;
  const double light_y = static_cast<double>(y) * job.inverse_scale_y;
  const double px = light_x + job.pixel_offset_x;
  const double py = light_y + job.pixel_offset_y;
  const double dx = job.displacement * normal.x;
  const double dy = job.displacement * normal.y;
  const double sample_x = px + dx;
  const double sample_y = py + dy;

  PF_Err result;
  if constexpr (kQuality == SampleQuality::kHigh) {
    // A private copy: this branch writes radii into it while other threads sample too.
    PF_SampPB block = job.sample_template;
    double rx = std::abs(dx) * 0.25;
    if (rx > kMaxRadius) {
      rx = kMaxRadius;
    }
    double ry = std::abs(dy) * 0.25;
    if (ry > kMaxRadius) {
      ry = kMaxRadius;
    }
    // Every double becomes 16.16 through the saturating truncation: a layer wider than 16.16
    // can carry must not turn the conversion into undefined behaviour.
    block.x_radius = TruncateToLong(rx * job.fixed_scale_x + kHalfPixelFixed);
    block.y_radius = TruncateToLong(ry * job.fixed_scale_y + kHalfPixelFixed);
    // At 64 bits: two radii of a few pixels already overflow 32 bits as a 16.16 x 16.16 product.
    block.area = static_cast<PF_Fixed>(
        ((std::int64_t{block.x_radius} * std::int64_t{block.y_radius}) >> 16) * 4);
    const double folded_x = FoldAreaPosition(sample_x, job.max_x, rx);
    const double folded_y = FoldAreaPosition(sample_y, job.max_y, ry);
    const PF_Fixed fixed_x = TruncateToLong(folded_x * job.fixed_scale_x);
    const PF_Fixed fixed_y = TruncateToLong(folded_y * job.fixed_scale_y);
    result = job.sample(job.effect_ref, fixed_x, fixed_y, &block, out);
  } else {
    const double folded_x = MirrorIntoRange(sample_x, job.max_x, job.max_x, 0.0);
    const double folded_y = MirrorIntoRange(sample_y, job.max_y, job.max_y, 0.0);
    const PF_Fixed fixed_x = TruncateToLong(folded_x * job.fixed_scale_x);
    const PF_Fixed fixed_y = TruncateToLong(folded_y * job.fixed_scale_y);
    // The draft sampler takes the template as it is: the host only reads the block.
    result = job.sample(job.effect_ref, fixed_x, fixed_y, &job.sample_template, out);
  }

  // Lit even when the sampler failed: the pixel holds whatever the sampler left.
  if constexpr (FlatShading<Pixel>::kTabled) {
    if (flat != nullptr && flat->fixed.complete) {
      // The sampled pixel read and written whole.
      Pixel pixel = *out;
      pixel.red = flat->tables.red[pixel.red];
      pixel.green = flat->tables.green[pixel.green];
      pixel.blue = flat->tables.blue[pixel.blue];
      *out = pixel;
      return result;
    }
  }
  const ColorArgb source{Traits::ToUnit(out->alpha), Traits::ToUnit(out->red),
                         Traits::ToUnit(out->green), Traits::ToUnit(out->blue)};
  const LightRig& rig = *job.rig;
  const ColorArgb lit = flat == nullptr ? rig.Shade(source, normal, light_x, light_y)
                        : flat->fixed.complete
                            ? rig.Lit(source, flat->fixed.sums)
                            : rig.Lit(source, rig.Sums(flat->fixed, light_x, light_y));
  out->red = Traits::FromUnit(lit.red);
  out->green = Traits::FromUnit(lit.green);
  out->blue = Traits::FromUnit(lit.blue);
  return result;
}

template PF_Err RenderPixel<PF_Pixel8, SampleQuality::kDraft>(void*, A_long, A_long, PF_Pixel8*,
                                                              PF_Pixel8*);
template PF_Err RenderPixel<PF_Pixel8, SampleQuality::kHigh>(void*, A_long, A_long, PF_Pixel8*,
                                                             PF_Pixel8*);
template PF_Err RenderPixel<PF_Pixel16, SampleQuality::kDraft>(void*, A_long, A_long, PF_Pixel16*,
                                                               PF_Pixel16*);
template PF_Err RenderPixel<PF_Pixel16, SampleQuality::kHigh>(void*, A_long, A_long, PF_Pixel16*,
                                                              PF_Pixel16*);
template PF_Err RenderPixel<PF_PixelFloat, SampleQuality::kDraft>(void*, A_long, A_long,
                                                                  PF_PixelFloat*, PF_PixelFloat*);
template PF_Err RenderPixel<PF_PixelFloat, SampleQuality::kHigh>(void*, A_long, A_long,
                                                                 PF_PixelFloat*, PF_PixelFloat*);
