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

// Samples the input at the pixel's position (px, py) moved by (dx, dy), folded into the layer,
// with the sampler of the quality.
template <typename Pixel, SampleQuality kQuality>
PF_Err SampleDisplaced(const PixelJob<Pixel>& job, double px, double py, double dx, double dy,
                       Pixel* out) {
  const double sample_x = px + dx;
  const double sample_y = py + dy;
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
    return job.sample(job.effect_ref, fixed_x, fixed_y, &block, out);
  } else {
    const double folded_x = MirrorIntoRange(sample_x, job.max_x, job.max_x, 0.0);
    const double folded_y = MirrorIntoRange(sample_y, job.max_y, job.max_y, 0.0);
    const PF_Fixed fixed_x = TruncateToLong(folded_x * job.fixed_scale_x);
    const PF_Fixed fixed_y = TruncateToLong(folded_y * job.fixed_scale_y);
    // The draft sampler takes the template as it is: the host only reads the block.
    return job.sample(job.effect_ref, fixed_x, fixed_y, &job.sample_template, out);
  }
}

template <typename Pixel>
void WriteLit(const ColorArgb& lit, Pixel* out) {
  using Traits = PixelTraits<Pixel>;
  out->red = Traits::FromUnit(lit.red);
  out->green = Traits::FromUnit(lit.green);
  out->blue = Traits::FromUnit(lit.blue);
}

template <typename Pixel>
ColorArgb Sampled(const Pixel& pixel) {
  using Traits = PixelTraits<Pixel>;
  return {Traits::ToUnit(pixel.alpha), Traits::ToUnit(pixel.red), Traits::ToUnit(pixel.green),
          Traits::ToUnit(pixel.blue)};
}

}  // namespace

template <typename Pixel, SampleQuality kQuality>
PF_Err RenderPixel(void* refcon, A_long x, A_long y, Pixel* /*in*/, Pixel* out) {
  const PixelJob<Pixel>& job = *static_cast<const PixelJob<Pixel>*>(refcon);

  const HeightRow row = job.height_field.Row(y);
  const double h = row.At(x);
  const double h_left = x == 0 ? h : static_cast<double>(row.At(x - 1));
  const double h_up = y == 0 ? h : static_cast<double>(job.height_field.Row(y - 1).At(x));
  const double gx = (h_left - h) * job.slope_scale_x;
  const double gy = (h_up - h) * job.slope_scale_y;

  // The lights sit in the output world's frame; the pixel offset only carries the sampling
  // position over to the input world.
  const double light_x = static_cast<double>(x) * job.inverse_scale_x;
  const double light_y = static_cast<double>(y) * job.inverse_scale_y;
  const double px = light_x + job.pixel_offset_x;
  const double py = light_y + job.pixel_offset_y;
  const LightRig& rig = *job.rig;

  // Most pixels are flat: their normal and, for parallel lights, its shading are the render's.
  // A flat normal's x and y are zeros, so the displacement along them is a zero too (NaN where
  // "Displacement" is not finite), whose sign alone may differ from that of the displacement
  // times 0; added to the pixel's position, never -0, either zero leaves it as it is. So the
  // position of a flat pixel needs no heights: the sampler does not wait for them.
  if (const FlatShading<Pixel>* const flat = job.flat.Find(gx, gy); flat != nullptr) {
    const double shift = job.displacement * 0.0;
    const PF_Err result = SampleDisplaced<Pixel, kQuality>(job, px, py, shift, shift, out);
    // Lit even when the sampler failed: the pixel holds whatever the sampler left.
    if (flat->fixed.complete) {
      if constexpr (FlatShading<Pixel>::kTabled) {
        // The sampled pixel read and written whole.
        Pixel pixel = *out;
        pixel.red = flat->tables.red[pixel.red];
        pixel.green = flat->tables.green[pixel.green];
        pixel.blue = flat->tables.blue[pixel.blue];
        *out = pixel;
      } else {
        WriteLit(rig.Lit(Sampled(*out), flat->fixed.sums), out);
      }
    } else {
      WriteLit(rig.Lit(Sampled(*out), rig.Sums(flat->fixed, light_x, light_y)), out);
    }
    return result;
  }

  const Vector3 normal = ScaledNormal(gx, gy, NormalScale(gx, gy, job.sqrt));
  const PF_Err result = SampleDisplaced<Pixel, kQuality>(job, px, py, job.displacement * normal.x,
                                                         job.displacement * normal.y, out);
  WriteLit(rig.Shade(Sampled(*out), normal, light_x, light_y), out);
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
