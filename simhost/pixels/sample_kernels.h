// The arithmetic behind the simulated host's sampling suites, apart from the suites themselves so
// it can be checked on its own. Positions and radii are 16.16 fixed point in the source world's
// pixel grid, where pixel (i, j) is centred on the integer coordinate (i, j); a pixel outside the
// world is transparent black. Weights are computed in double; 8- and 16-bit results are rounded
// to nearest (halves up) and clamped to the depth's range, float results are not clamped. An
// area sum that lands near a half is worked out again in whole numbers, so an average that is
// exactly a half rounds up however the doubles fell.
//
// The samplers run once per output pixel, so the subpixel and area samples take shorter roads
// where those give the very same bits: one tap for a position on a pixel centre, no edge checks
// when every tap lies inside the world, a column's weight worked out once rather than for every
// row, no additions of a zero weight that could not change the sum. The plain forms below do all
// of it the long way for any position; tests hold the samplers to them bit for bit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "hostapi/pf_entry.h"
#include "hostapi/visit_pixel_format.h"
#include "simhost/pixels/integer_blend.h"

namespace simhost {

// The pixel whose unit square holds the position (a position on a shared edge goes right/down).
template <typename Pixel>
Pixel SampleNearest(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y);

// The bilinear blend of the four pixels around the position, fractions from the low 16 bits.
// Taps of weight 0 (a fraction of 0) are left out, so a pixel of infinite value there does not
// turn the sum into NaN; the others are added in row order, left to right.
template <typename Pixel>
inline Pixel SampleSubpixel(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y);

// The average over the box of half-widths x_radius, y_radius around the position, each pixel
// weighted by the area of its unit square inside the box. The box's own area is the divisor, so
// parts of the box outside the world darken the result. A radius of 0 (or less) in one direction
// samples that direction at the point, the pixel whose square holds it. Every pixel whose square
// the box reaches (the last one in a direction also when it only touches it) is added in row
// order, left to right, with the product of its row's and its column's weight.
template <typename Pixel>
inline Pixel SampleArea(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, PF_Fixed x_radius,
                        PF_Fixed y_radius);

// The same samples the long way: every tap checked against the world's edges, every weight
// worked out where it is used.
template <typename Pixel>
Pixel SampleSubpixelPlain(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y);
template <typename Pixel>
Pixel SampleAreaPlain(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, PF_Fixed x_radius,
                      PF_Fixed y_radius);

// A flat surface samples most pixels on their centres, the area sampler with half a pixel each
// way: for an integer depth both give the pixel itself (a 16-bit one clamped to the depth's
// range), worked out below where the sampler's entry can inline it, as is an integer depth's
// subpixel blend whose taps are all inside the world. Every other sample goes to the out-of-line
// forms.
template <typename Pixel>
Pixel SampleSubpixelOutOfLine(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y);
template <typename Pixel>
Pixel SampleAreaOutOfLine(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, PF_Fixed x_radius,
                          PF_Fixed y_radius);

// The inline roads alone, for a caller that writes the sample where it goes: true when one
// applies, with the sample in *out; false leaves *out as it was, for the out-of-line forms.
// CentreInline is the one-tap road both samples share, a pixel centre inside the world;
// BlendInline an integer depth's bilinear blend of taps all inside the world; SubpixelInline
// the one, else the other.
template <typename Pixel>
inline bool CentreInline(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, Pixel* out);
template <typename Pixel>
inline bool BlendInline(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, Pixel* out);
template <typename Pixel>
inline bool SubpixelInline(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, Pixel* out);
template <typename Pixel>
inline bool AreaInline(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, PF_Fixed x_radius,
                       PF_Fixed y_radius, Pixel* out);

namespace sample_kernels_detail {

template <typename Pixel>
constexpr bool kIntegerDepth = DepthFacts<Pixel>::kBounded;

// Row j of the world, unchecked.
template <typename Pixel>
inline const Pixel* RowOf(const PF_EffectWorld& src, std::int64_t j) {
  return reinterpret_cast<const Pixel*>(reinterpret_cast<const char*>(src.data) +
                                        j * std::int64_t{src.rowbytes});
}

// The taps of a subpixel sample that count: the pixel at (i, j), the one to its right when the
// fraction across is not 0, the row below when the fraction down is not 0 (bottom is top when
// there is none). Only a fraction of 0 gives a tap the weight 0 (1 - f is at least 2^-16, and no
// product of two weights comes near underflow), and such a tap is never read.
template <typename Pixel>
struct SubpixelTaps {
  const Pixel* top;
  const Pixel* bottom;
  bool right;
  bool below;
};

// Whether every tap that counts lies inside the world; if so *taps holds them.
template <typename Pixel>
inline bool TapsInside(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y,
                       SubpixelTaps<Pixel>* taps) {
  const std::int64_t i = x >> 16;
  const std::int64_t j = y >> 16;
  const bool right = (x & 0xFFFF) != 0;
  const bool below = (y & 0xFFFF) != 0;
  if (i < 0 || j < 0 || i + right >= src.width || j + below >= src.height) {
    return false;
  }
  const Pixel* top = RowOf<Pixel>(src, j) + i;
  *taps = {top, below ? RowOf<Pixel>(src, j + 1) + i : top, right, below};
  return true;
}

// Whether the position is a pixel centre inside the world; if so *out is that pixel's sample.
template <typename Pixel>
inline bool IntegerCentre(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, Pixel* out) {
  const A_long i = x >> 16;
  const A_long j = y >> 16;
  if (((x | y) & 0xFFFF) != 0 || i < 0 || j < 0 || i >= src.width || j >= src.height) {
    return false;
  }
  const Pixel p = RowOf<Pixel>(src, j)[i];
  if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
    *out = p;
  } else {
    constexpr A_u_short kMax = PF_MAX_CHAN16;
    *out = {std::min(p.alpha, kMax), std::min(p.red, kMax), std::min(p.green, kMax),
            std::min(p.blue, kMax)};
  }
  return true;
}

}  // namespace sample_kernels_detail

template <typename Pixel>
inline bool CentreInline(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, Pixel* out) {
  if constexpr (sample_kernels_detail::kIntegerDepth<Pixel>) {
    return sample_kernels_detail::IntegerCentre(src, x, y, out);
  }
  return false;
}

template <typename Pixel>
inline bool BlendInline([[maybe_unused]] const PF_EffectWorld& src, [[maybe_unused]] PF_Fixed x,
                        [[maybe_unused]] PF_Fixed y, [[maybe_unused]] Pixel* out) {
#if PLINKET_SAMPLE_LANES
  if constexpr (sample_kernels_detail::kIntegerDepth<Pixel>) {
    sample_kernels_detail::SubpixelTaps<Pixel> taps;
    if (sample_kernels_detail::TapsInside(src, x, y, &taps)) {
      *out = sample_kernels_detail::BlendWhole(taps.top, taps.bottom, taps.right, taps.below,
                                               static_cast<std::uint32_t>(x & 0xFFFF),
                                               static_cast<std::uint32_t>(y & 0xFFFF));
      return true;
    }
  }
#endif
  return false;
}

template <typename Pixel>
inline bool SubpixelInline(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, Pixel* out) {
  return CentreInline(src, x, y, out) || BlendInline(src, x, y, out);
}

template <typename Pixel>
inline bool AreaInline(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, PF_Fixed x_radius,
                       PF_Fixed y_radius, Pixel* out) {
  if constexpr (sample_kernels_detail::kIntegerDepth<Pixel>) {
    constexpr PF_Fixed kHalfPixel = 0x8000;
    return x_radius == kHalfPixel && y_radius == kHalfPixel && CentreInline(src, x, y, out);
  }
  return false;
}

template <typename Pixel>
inline Pixel SampleSubpixel(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y) {
  Pixel p;
  if (SubpixelInline(src, x, y, &p)) {
    return p;
  }
  return SampleSubpixelOutOfLine<Pixel>(src, x, y);
}

template <typename Pixel>
inline Pixel SampleArea(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, PF_Fixed x_radius,
                        PF_Fixed y_radius) {
  Pixel p;
  if (AreaInline(src, x, y, x_radius, y_radius, &p)) {
    return p;
  }
  return SampleAreaOutOfLine<Pixel>(src, x, y, x_radius, y_radius);
}

}  // namespace simhost
