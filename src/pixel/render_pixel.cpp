#include "pixel/render_pixel.h"

#include <cstddef>
#include <vector>

#include "core/pixel_traits.h"
#include "pixel/displaced_sample.h"
#include "pixel/pixel_job.h"
#include "pixel/surface_normal.h"

namespace {

// Where column x and row y lie before any displacement, in layer pixels on the input world; the
// lights see them without the pixel offset, in the output world's frame.
template <typename Pixel>
double LightX(const PixelJob<Pixel>& job, A_long x) {
  return static_cast<double>(x) * job.inverse_scale_x;
}
template <typename Pixel>
double LightY(const PixelJob<Pixel>& job, A_long y) {
  return static_cast<double>(y) * job.inverse_scale_y;
}

// Samples the input at the pixel's position (px, py) moved by (dx, dy) with the sampler of the
// quality.
template <typename Pixel, SampleQuality kQuality>
[[gnu::always_inline]] inline PF_Err SampleDisplaced(const PixelJob<Pixel>& job, double px,
                                                     double py, double dx, double dy, Pixel* out) {
  const DisplacedSample sample = SlopedSampleOf<kQuality>(job, px, py, dx, dy);
  if constexpr (kQuality == SampleQuality::kHigh) {
    // A private copy: this branch writes radii into it while other threads sample too.
    PF_SampPB block = job.sample_template;
    block.x_radius = sample.x_radius;
    block.y_radius = sample.y_radius;
    block.area = sample.area;
    return job.sample(job.effect_ref, sample.x, sample.y, &block, out);
  } else {
    // The draft sampler takes the template as it is: the host only reads the block.
    return job.sample(job.effect_ref, sample.x, sample.y, &job.sample_template, out);
  }
}

// A flat normal's x and y are zeros, so the displacement along them is a zero too (NaN where
// "Displacement" is not finite), whose sign alone may differ from that of the displacement
// times 0; added to the pixel's position, never -0, either zero leaves it as it is, and the box
// is the same for either. So a flat pixel's position depends on its column and row alone, and
// its box on nothing: worked out here once a render.
template <typename Pixel, SampleQuality kQuality>
void PrepareFlatPixelsOf(PixelJob<Pixel>& job, std::vector<PF_Fixed>& places) {
  const double shift = job.displacement * 0.0;
  const auto place = [&](A_long x, A_long y) {
    return SampleOf<kQuality>(job, LightX(job, x) + job.pixel_offset_x,
                              LightY(job, y) + job.pixel_offset_y, shift, shift);
  };
  const A_long width = job.height_field.width();
  const A_long height = job.height_field.height();
  places.resize(static_cast<std::size_t>(width) + static_cast<std::size_t>(height));
  for (A_long x = 0; x < width; ++x) {
    places[static_cast<std::size_t>(x)] = place(x, 0).x;
  }
  for (A_long y = 0; y < height; ++y) {
    places[static_cast<std::size_t>(width) + static_cast<std::size_t>(y)] = place(0, y).y;
  }
  job.flat_x = places.data();
  job.flat_y = places.data() + width;
  const DisplacedSample box = place(0, 0);
  job.flat_block = job.sample_template;
  job.flat_block.x_radius = box.x_radius;
  job.flat_block.y_radius = box.y_radius;
  job.flat_block.area = box.area;
}

// Samples the input where the flat pixel (x, y) lies, as worked out.
template <typename Pixel>
PF_Err SampleFlat(const PixelJob<Pixel>& job, A_long x, A_long y, Pixel* out) {
  return job.sample(job.effect_ref, job.flat_x[x], job.flat_y[y], &job.flat_block, out);
}

template <typename Pixel>
[[gnu::always_inline]] inline void WriteLit(const ColorArgb& lit, Pixel* out) {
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

// A pixel whose slopes are not both zeros: its own normal, sampling position and shading. Kept
// out of line, so the flat pixels' routine saves and restores only what it needs itself. The
// sums are taken before the sample is read, so the sample is not kept across the power's call.
template <typename Pixel, SampleQuality kQuality>
[[gnu::noinline]] PF_Err RenderSloped(const PixelJob<Pixel>& job, A_long x, A_long y, double gx,
                                      double gy, Pixel* out) {
  const double light_x = LightX(job, x);
  const double light_y = LightY(job, y);
  const Vector3 normal = ScaledNormal(gx, gy, NormalScale(gx, gy, job.sqrt));
  const double px = light_x + job.pixel_offset_x;
  const double py = light_y + job.pixel_offset_y;
  const double dx = job.displacement * normal.x;
  const double dy = job.displacement * normal.y;
  const LightRig& rig = *job.rig;
  if (rig.lone_parallel()) {
    // The cosines are plain arithmetic: taken before the sampler's call, only they are kept
    // across it, and the power can follow it at once.
    const LightCosines cosines = rig.LoneParallelCosines(normal);
    const PF_Err result = SampleDisplaced<Pixel, kQuality>(job, px, py, dx, dy, out);
    const ShadeSums sums = rig.LoneParallelSums(cosines);
    WriteLit(rig.Lit(Sampled(*out), sums), out);
    return result;
  }
  const PF_Err result = SampleDisplaced<Pixel, kQuality>(job, px, py, dx, dy, out);
  const ShadeSums sums = rig.Sums(normal, light_x, light_y);
  WriteLit(rig.Lit(Sampled(*out), sums), out);
  return result;
}

// A flat pixel under some light that is not parallel, whose shading depends on where it lies.
template <typename Pixel>
[[gnu::noinline]] PF_Err RenderFlatAt(const PixelJob<Pixel>& job, const FlatShading<Pixel>& flat,
                                      A_long x, A_long y, Pixel* out) {
  const PF_Err result = SampleFlat(job, x, y, out);
  // Lit even when the sampler failed: the pixel holds whatever the sampler left.
  const LightRig& rig = *job.rig;
  WriteLit(rig.Lit(Sampled(*out), rig.Sums(flat.fixed, LightX(job, x), LightY(job, y))), out);
  return result;
}

}  // namespace

template <typename Pixel, SampleQuality kQuality>
PF_Err RenderPixel(void* refcon, A_long x, A_long y, Pixel* /*in*/, Pixel* out) {
  const PixelJob<Pixel>& job = *static_cast<const PixelJob<Pixel>*>(refcon);

  if ((x & 15) == 0) {
    job.height_field.Row(y).Prefetch(x + 256);
  }
  const SurfacePoint surface =
      SurfaceAt(job.height_field, x, y, job.slope_scale_x, job.slope_scale_y);
  const double gx = surface.gx;
  const double gy = surface.gy;

  // Most pixels are flat: their normal and, for parallel lights, its shading are the render's.
  const FlatShading<Pixel>* const flat = job.flat.Find(gx, gy);
  if (flat == nullptr) {
    return RenderSloped<Pixel, kQuality>(job, x, y, gx, gy, out);
  }
  if (!flat->fixed.complete) {
    return RenderFlatAt(job, *flat, x, y, out);
  }
  const PF_Err result = SampleFlat(job, x, y, out);
  // Lit even when the sampler failed: the pixel holds whatever the sampler left.
  if constexpr (FlatShading<Pixel>::kTabled) {
    // The sampled pixel read and written whole.
    Pixel pixel = *out;
    pixel.red = flat->tables.red[pixel.red];
    pixel.green = flat->tables.green[pixel.green];
    pixel.blue = flat->tables.blue[pixel.blue];
    *out = pixel;
  } else {
    WriteLit(job.rig->Lit(Sampled(*out), flat->fixed.sums), out);
  }
  return result;
}

template <typename Pixel>
void PrepareFlatPixels(PixelJob<Pixel>& job, SampleQuality quality, std::vector<PF_Fixed>& places) {
  job.quick_fold_extent_x = QuickFoldExtent(job.max_x, job.fixed_scale_x, quality);
  job.quick_fold_extent_y = QuickFoldExtent(job.max_y, job.fixed_scale_y, quality);
  if (quality == SampleQuality::kHigh) {
    PrepareFlatPixelsOf<Pixel, SampleQuality::kHigh>(job, places);
  } else {
    PrepareFlatPixelsOf<Pixel, SampleQuality::kDraft>(job, places);
  }
}

template void PrepareFlatPixels<PF_Pixel8>(PixelJob<PF_Pixel8>&, SampleQuality,
                                           std::vector<PF_Fixed>&);
template void PrepareFlatPixels<PF_Pixel16>(PixelJob<PF_Pixel16>&, SampleQuality,
                                            std::vector<PF_Fixed>&);
template void PrepareFlatPixels<PF_PixelFloat>(PixelJob<PF_PixelFloat>&, SampleQuality,
                                               std::vector<PF_Fixed>&);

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
