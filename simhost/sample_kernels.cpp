/*
 * Reads one pixel value from a world at a 16.16 fixed-point position, by nearest pixel, by
 * blending the four neighbours, or by averaging a box. Whole coordinates are pixel centres, so
 * pixel i spans i - 0.5 to i + 0.5. The blending kernels add weighted pixels into a Sum in double
 * precision and convert to the channel type once, at the end. Positions outside the world count as
 * zero in all channels.
 */
#include "simhost/sample_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace simhost {
namespace {

constexpr double kFixedOne = 65536.0;

// Has no definition for float pixels, whose values ToChannel passes on without rounding or
// clamping.
template <typename Pixel>
struct ChannelRange;
template <>
struct ChannelRange<PF_Pixel8> {
  static constexpr double kMax = PF_MAX_CHAN8;
  using Channel = A_u_char;
};
template <>
struct ChannelRange<PF_Pixel16> {
  static constexpr double kMax = PF_MAX_CHAN16;
  using Channel = A_u_short;
};

// Halves round up; a weighted sum of unsigned channels is never negative, so truncating v + 0.5
// is the floor it needs.
template <typename Pixel>
auto ToChannel(double v) {
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    return static_cast<PF_FpShort>(v);
  } else {
    using Channel = typename ChannelRange<Pixel>::Channel;
    const double rounded = v + 0.5;
    // Written as a negation so that NaN also gives 0; casting NaN to an integer would be
    // undefined.
    if (!(rounded > 0.0)) {
      return Channel{0};
    }
    if (rounded >= ChannelRange<Pixel>::kMax) {
      return static_cast<Channel>(ChannelRange<Pixel>::kMax);
    }
    return static_cast<Channel>(rounded);
  }
}

// The totals are not divided by the sum of the weights, so a sample reaching past the border fades
// towards zero: with half its weight outside, a channel of 200 gives 100.
struct Sum {
  double alpha = 0, red = 0, green = 0, blue = 0;

  template <typename Pixel>
  void Add(const Pixel& p, double weight) {
    alpha += weight * p.alpha;
    red += weight * p.red;
    green += weight * p.green;
    blue += weight * p.blue;
  }

  template <typename Pixel>
  Pixel Finish() const {
    Pixel p;
    p.alpha = ToChannel<Pixel>(alpha);
    p.red = ToChannel<Pixel>(red);
    p.green = ToChannel<Pixel>(green);
    p.blue = ToChannel<Pixel>(blue);
    return p;
  }
};

template <typename Pixel>
const Pixel* PixelAt(const PF_EffectWorld& src, std::int64_t i, std::int64_t j) {
  if (i < 0 || j < 0 || i >= src.width || j >= src.height) {
    return nullptr;
  }
  // Rows are stepped in bytes because rowbytes may include padding beyond the width.
  const auto* row = reinterpret_cast<const char*>(src.data) + j * std::int64_t{src.rowbytes};
  return reinterpret_cast<const Pixel*>(row) + i;
}

// Weights of the pixels a box [centre - radius, centre + radius] covers along one axis, clipped
// to the pixels 0..count-1; the weights of pixels outside are dropped, not redistributed.
class AxisWeights {
 public:
  // Centre 2 and radius 1 give a box from 1 to 3, so pixels 1 to 3 get weights 0.25, 0.5 and 0.25.
  // A radius of zero or less picks the single nearest pixel at weight 1.
  AxisWeights(double centre, double radius, std::int64_t count) {
    if (radius > 0) {
      low_edge_ = centre - radius;
      high_edge_ = centre + radius;
      inverse_width_ = 1.0 / (2.0 * radius);
      first_ = static_cast<std::int64_t>(std::floor(low_edge_ + 0.5));
      last_ = static_cast<std::int64_t>(std::floor(high_edge_ + 0.5));
    } else {
      point_ = true;
      first_ = last_ = static_cast<std::int64_t>(std::floor(centre + 0.5));
    }
    // A box wholly outside leaves first_ above last_, so loops over it do nothing: centre 12,
    // radius 1 and 10 pixels give 11 and 9.
    first_ = std::max<std::int64_t>(first_, 0);
    last_ = std::min<std::int64_t>(last_, count - 1);
  }

  std::int64_t first() const { return first_; }
  std::int64_t last() const { return last_; }

  double Weight(std::int64_t i) const {
    if (point_) {
      return 1.0;
    }
    const double low = std::max(low_edge_, static_cast<double>(i) - 0.5);
    const double high = std::min(high_edge_, static_cast<double>(i) + 0.5);
    // The last pixel may only touch the box: centre 2 and radius 0.5 end at 2.5, so pixel 3 is in
    // range with weight 0.
    return high > low ? (high - low) * inverse_width_ : 0.0;
  }

 private:
  bool point_ = false;
  double low_edge_ = 0, high_edge_ = 0, inverse_width_ = 0;
  std::int64_t first_ = 0, last_ = -1;
};

}  // namespace

template <typename Pixel>
Pixel SampleNearest(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y) {
  // Adding half a pixel before the shift rounds to the nearest, halves upwards: 1.5 is 0x18000 and
  // becomes 2. The 64-bit sum cannot overflow near the top of the range.
  const std::int64_t i = (std::int64_t{x} + 0x8000) >> 16;
  const std::int64_t j = (std::int64_t{y} + 0x8000) >> 16;
  const Pixel* p = PixelAt<Pixel>(src, i, j);
  return p != nullptr ? *p : Pixel{};
}

template <typename Pixel>
Pixel SampleSubpixel(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y) {
  // The shift rounds down and the mask gives the matching fraction, for negative positions too:
  // -0.25 becomes pixel -1 with fraction 0.75.
  const std::int64_t i = x >> 16;
  const std::int64_t j = y >> 16;
  const double fx = static_cast<double>(x & 0xFFFF) / kFixedOne;
  const double fy = static_cast<double>(y & 0xFFFF) / kFixedOne;
  const double wx[2] = {1.0 - fx, fx};
  const double wy[2] = {1.0 - fy, fy};
  Sum sum;
  for (int dj = 0; dj < 2; ++dj) {
    for (int di = 0; di < 2; ++di) {
      const double weight = wx[di] * wy[dj];
      // Skipped, not added as zero, because an infinite or NaN float neighbour times 0 would turn
      // the sum into NaN.
      if (weight == 0) {
        continue;
      }
      if (const Pixel* p = PixelAt<Pixel>(src, i + di, j + dj)) {
        sum.Add(*p, weight);
      }
    }
  }
  return sum.Finish<Pixel>();
}

template <typename Pixel>
Pixel SampleArea(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, PF_Fixed x_radius,
                 PF_Fixed y_radius) {
  const AxisWeights columns(x / kFixedOne, x_radius / kFixedOne, src.width);
  const AxisWeights rows(y / kFixedOne, y_radius / kFixedOne, src.height);
  Sum sum;
  for (std::int64_t j = rows.first(); j <= rows.last(); ++j) {
    const double row_weight = rows.Weight(j);
    // Null only when the world has no width, and then the column loop below does not run.
    const Pixel* row = PixelAt<Pixel>(src, 0, j);
    for (std::int64_t i = columns.first(); i <= columns.last(); ++i) {
      sum.Add(row[i], row_weight * columns.Weight(i));
    }
  }
  return sum.Finish<Pixel>();
}

// The templates are defined in this source file, so a further pixel type needs its own
// instantiations here.
template PF_Pixel8 SampleNearest<PF_Pixel8>(const PF_EffectWorld&, PF_Fixed, PF_Fixed);
template PF_Pixel16 SampleNearest<PF_Pixel16>(const PF_EffectWorld&, PF_Fixed, PF_Fixed);
template PF_PixelFloat SampleNearest<PF_PixelFloat>(const PF_EffectWorld&, PF_Fixed, PF_Fixed);
template PF_Pixel8 SampleSubpixel<PF_Pixel8>(const PF_EffectWorld&, PF_Fixed, PF_Fixed);
template PF_Pixel16 SampleSubpixel<PF_Pixel16>(const PF_EffectWorld&, PF_Fixed, PF_Fixed);
template PF_PixelFloat SampleSubpixel<PF_PixelFloat>(const PF_EffectWorld&, PF_Fixed, PF_Fixed);
template PF_Pixel8 SampleArea<PF_Pixel8>(const PF_EffectWorld&, PF_Fixed, PF_Fixed, PF_Fixed,
                                         PF_Fixed);
template PF_Pixel16 SampleArea<PF_Pixel16>(const PF_EffectWorld&, PF_Fixed, PF_Fixed, PF_Fixed,
                                           PF_Fixed);
template PF_PixelFloat SampleArea<PF_PixelFloat>(const PF_EffectWorld&, PF_Fixed, PF_Fixed,
                                                 PF_Fixed, PF_Fixed);

}  // namespace simhost
