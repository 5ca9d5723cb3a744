// Where a pixel samples the input: its position (px, py) in layer pixels on the input world,
// moved by its displacement (dx, dy), folded into the layer by mirrored tiling and turned into
// the input world's 16.16 grid; at high quality also the box of the area sampler, whose radii
// grow with the displacement and whose fold keeps the box inside the layer. The one
// computation of the sloped pixels and of the flat pixels' positions worked out per render.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/truncation.h"
#include "hostapi/pf_basic.h"
#include "pixel/mirror_into_range.h"
#include "pixel/pixel_job.h"

// 16.16 throughout; the box is all zeros in draft.
struct DisplacedSample {
  PF_Fixed x;
  PF_Fixed y;
  PF_Fixed x_radius;
  PF_Fixed y_radius;
  PF_Fixed area;
};

namespace displaced_sample {

// A box radius beyond this many layer pixels costs more than it shows.
inline constexpr double kMaxRadius = 64.0;
inline constexpr double kHalfPixelFixed = 32768.0;

// The fold's period and offset for a box of radius r: positions stay r inside both edges unless
// the layer is too narrow for the box, when everything folds about its middle.
inline double FoldAreaPosition(double s, double extent, double r) {
  double period = extent - 2.0 * r;
  double offset = r;
  if (period < 1.0) {
    period = extent * 0.5;
    offset = extent * 0.5;
  }
  return MirrorIntoRange(s, extent, period, offset);
}

// The box radius, in layer pixels, of a displacement d along one axis.
inline double BoxRadius(double d) {
  const double r = std::abs(d) * 0.25;
  return r > kMaxRadius ? kMaxRadius : r;
}

// The 16.16 position along one axis of a pixel at p moved by d and folded into 0..extent. Every
// double becomes 16.16 through the saturating truncation: a layer wider than 16.16 can carry
// must not turn the conversion into undefined behaviour.
template <SampleQuality kQuality>
inline PF_Fixed FoldedFixed(double p, double d, double extent, double fixed_scale) {
  const double s = p + d;
  if constexpr (kQuality == SampleQuality::kHigh) {
    return TruncateToLong(FoldAreaPosition(s, extent, BoxRadius(d)) * fixed_scale);
  } else {
    return TruncateToLong(MirrorIntoRange(s, extent, extent, 0.0) * fixed_scale);
  }
}

// The box radius of a displacement d along one axis, in 16.16.
inline PF_Fixed RadiusFixed(double d, double fixed_scale) {
  return TruncateToLong(BoxRadius(d) * fixed_scale + kHalfPixelFixed);
}

// The area of a box of the two radii, 16.16.
inline PF_Fixed BoxArea(PF_Fixed x_radius, PF_Fixed y_radius) {
  // At 64 bits: two radii of a few pixels already overflow 32 bits as a 16.16 x 16.16 product.
  return static_cast<PF_Fixed>(((std::int64_t{x_radius} * std::int64_t{y_radius}) >> 16) * 4);
}

// The draft position along one axis of a sloped pixel: where p + d lies in [0, quick_extent)
// (see QuickFoldExtent), the bits of FoldedFixed without its checks. In the first tile the fold
// adds 0, which only turns a -0 into +0, and either truncates to 0.
inline PF_Fixed QuickFoldedFixed(double p, double d, double quick_extent, double extent,
                                 double fixed_scale) {
  const double s = p + d;
  if (s >= 0.0 && s < quick_extent) [[likely]] {
    return static_cast<PF_Fixed>(s * fixed_scale);
  }
  return FoldedFixed<SampleQuality::kDraft>(p, d, extent, fixed_scale);
}

// The high-quality position and box radius along one axis of a sloped pixel, the bits of
// FoldedFixed and RadiusFixed: where p + d lies in the first tile of a box that fits the layer
// (see QuickFoldExtent), without their checks. The tile is found as the fold finds it.
struct AreaAxis {
  PF_Fixed position;
  PF_Fixed radius;
};
inline AreaAxis QuickAreaAxis(double p, double d, double quick_extent, double extent,
                              double fixed_scale) {
  const double r = BoxRadius(d);
  const double period = quick_extent - 2.0 * r;
  const double s = p + d;
  if (s >= 0.0 && s < period && period >= 1.0) [[likely]] {
    return {static_cast<PF_Fixed>((s + r) * fixed_scale),
            static_cast<PF_Fixed>(r * fixed_scale + kHalfPixelFixed)};
  }
  return {FoldedFixed<SampleQuality::kHigh>(p, d, extent, fixed_scale),
          RadiusFixed(d, fixed_scale)};
}

}  // namespace displaced_sample

// How far the sloped pixels' quick fold of one axis reaches: the extent itself when every
// product with the fixed scale it takes lies below 2^31, else minus infinity, which leaves every
// position to the full fold. Rounding keeps the order, so the largest product bounds them all:
// in draft the extent's own; at high quality that of the extent plus the largest box radius (a
// position in the first tile plus its radius) and that of the radius itself.
inline double QuickFoldExtent(double extent, double fixed_scale, SampleQuality quality) {
  using displaced_sample::kHalfPixelFixed;
  using displaced_sample::kMaxRadius;
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  constexpr double kLimit = 2147483648.0;
  if (!(extent < kInfinity && fixed_scale >= 0.0 && fixed_scale < kInfinity)) {
    return -kInfinity;
  }
  const bool fits = quality == SampleQuality::kHigh
                        ? (extent + kMaxRadius) * fixed_scale < kLimit &&
                              kMaxRadius * fixed_scale + kHalfPixelFixed < kLimit
                        : extent * fixed_scale < kLimit;
  return fits ? extent : -kInfinity;
}

template <SampleQuality kQuality, typename Pixel>
inline DisplacedSample SampleOf(const PixelJob<Pixel>& job, double px, double py, double dx,
                                double dy) {
  using displaced_sample::FoldedFixed;
  using displaced_sample::RadiusFixed;
  DisplacedSample sample{FoldedFixed<kQuality>(px, dx, job.max_x, job.fixed_scale_x),
                         FoldedFixed<kQuality>(py, dy, job.max_y, job.fixed_scale_y), 0, 0, 0};
  if constexpr (kQuality == SampleQuality::kHigh) {
    sample.x_radius = RadiusFixed(dx, job.fixed_scale_x);
    sample.y_radius = RadiusFixed(dy, job.fixed_scale_y);
    sample.area = displaced_sample::BoxArea(sample.x_radius, sample.y_radius);
  }
  return sample;
}

// SampleOf for a sloped pixel, the same bits by a quicker way where there is one.
template <SampleQuality kQuality, typename Pixel>
inline DisplacedSample SlopedSampleOf(const PixelJob<Pixel>& job, double px, double py, double dx,
                                      double dy) {
  if constexpr (kQuality == SampleQuality::kDraft) {
    using displaced_sample::QuickFoldedFixed;
    return {QuickFoldedFixed(px, dx, job.quick_fold_extent_x, job.max_x, job.fixed_scale_x),
            QuickFoldedFixed(py, dy, job.quick_fold_extent_y, job.max_y, job.fixed_scale_y), 0, 0,
            0};
  } else {
    using displaced_sample::QuickAreaAxis;
    const auto x = QuickAreaAxis(px, dx, job.quick_fold_extent_x, job.max_x, job.fixed_scale_x);
    const auto y = QuickAreaAxis(py, dy, job.quick_fold_extent_y, job.max_y, job.fixed_scale_y);
    return {x.position, y.position, x.radius, y.radius,
            displaced_sample::BoxArea(x.radius, y.radius)};
  }
}
