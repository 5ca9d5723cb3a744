#include "simhost/pixels/sample_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "hostapi/visit_pixel_format.h"
#include "simhost/pixels/integer_blend.h"

namespace simhost {
namespace {

constexpr double kFixedOne = 65536.0;

// Halves round up; a weighted sum of unsigned channels is never negative, so truncating v + 0.5
// is the floor it needs.
template <typename Pixel>
typename DepthFacts<Pixel>::Channel ToChannel(double v) {
  using Channel = typename DepthFacts<Pixel>::Channel;
  if constexpr (!DepthFacts<Pixel>::kBounded) {
    return static_cast<Channel>(v);
  } else {
    constexpr double kMax = DepthFacts<Pixel>::kChannelMax;
    const double rounded = v + 0.5;
    if (!(rounded > 0.0)) {
      return Channel{0};
    }
    if (rounded >= kMax) {
      return static_cast<Channel>(kMax);
    }
    return static_cast<Channel>(rounded);
  }
}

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

  // For an integer depth: Finish, unless a channel lies within margin of a half, where the
  // rounding of the weights may have put it on the wrong side (false, *out left as it was). That
  // is when v + 0.5 - margin and v + 0.5 + margin truncate to different whole numbers; the sums
  // are never negative, so truncating is the floor.
  template <typename Pixel>
  bool FinishAwayFromHalves(double margin, Pixel* out) const {
    const double low = 0.5 - margin;
    const double high = 0.5 + margin;
    const auto near = [low, high](double v) {
      return static_cast<std::int32_t>(v + low) != static_cast<std::int32_t>(v + high);
    };
    if (near(alpha) || near(red) || near(green) || near(blue)) {
      return false;
    }
    *out = Finish<Pixel>();
    return true;
  }
};

#if PLINKET_SAMPLE_LANES
// Sum with its four channel sums two to a register. Each channel gets Sum's own product and
// addition, with the operands in Sum's order, so every bit is Sum's (SSE2 arithmetic on doubles is
// the scalar arithmetic lane by lane).
struct LaneSum {
  __m128d alpha_red = _mm_setzero_pd();
  __m128d green_blue = _mm_setzero_pd();

  template <typename Pixel>
  void Add(const Pixel& p, double weight) {
    __m128d ar, gb;
    if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
      const __m128 channels = _mm_loadu_ps(&p.alpha);
      ar = _mm_cvtps_pd(channels);
      gb = _mm_cvtps_pd(_mm_movehl_ps(channels, channels));
    } else {
      const __m128i zero = _mm_setzero_si128();
      __m128i channels;
      if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
        std::int32_t bits;
        std::memcpy(&bits, &p, sizeof bits);
        channels = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bits), zero);
      } else {
        channels = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p));
      }
      channels = _mm_unpacklo_epi16(channels, zero);
      ar = _mm_cvtepi32_pd(channels);
      gb = _mm_cvtepi32_pd(_mm_unpackhi_epi64(channels, channels));
    }
    const __m128d w = _mm_set1_pd(weight);
    alpha_red = _mm_add_pd(alpha_red, _mm_mul_pd(w, ar));
    green_blue = _mm_add_pd(green_blue, _mm_mul_pd(w, gb));
  }

  template <typename Pixel>
  Pixel Finish() const {
    Sum sum;
    _mm_storel_pd(&sum.alpha, alpha_red);
    _mm_storeh_pd(&sum.red, alpha_red);
    _mm_storel_pd(&sum.green, green_blue);
    _mm_storeh_pd(&sum.blue, green_blue);
    return sum.Finish<Pixel>();
  }

  // Sum's FinishAwayFromHalves, two channels at a time. Away from a half, v + 0.5 - margin,
  // v + 0.5 and v + 0.5 + margin all truncate to the same whole number, so the one at hand is
  // the truncation Finish takes, and clamping it to the depth's maximum gives Finish's channel.
  template <typename Pixel>
  bool FinishAwayFromHalves(double margin, Pixel* out) const {
    const __m128d low = _mm_set1_pd(0.5 - margin);
    const __m128d high = _mm_set1_pd(0.5 + margin);
    // Alpha, red, green, blue as 32-bit lanes.
    const __m128i lows = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_add_pd(alpha_red, low)),
                                            _mm_cvttpd_epi32(_mm_add_pd(green_blue, low)));
    const __m128i highs = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_add_pd(alpha_red, high)),
                                             _mm_cvttpd_epi32(_mm_add_pd(green_blue, high)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(lows, highs)) != 0xFFFF) {
      return false;
    }
    const __m128i most = _mm_set1_epi32(static_cast<int>(DepthFacts<Pixel>::kChannelMax));
    const __m128i over = _mm_cmpgt_epi32(highs, most);
    const __m128i channels = _mm_or_si128(_mm_and_si128(over, most), _mm_andnot_si128(over, highs));
    if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
      const __m128i words = _mm_packs_epi32(channels, channels);
      const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
      std::memcpy(out, &bytes, sizeof bytes);
    } else {
      // 0..32768 is beyond a signed 16-bit lane's reach: packed 32768 lower, then moved back.
      const __m128i offset = _mm_set1_epi32(0x8000);
      const __m128i words = _mm_packs_epi32(_mm_sub_epi32(channels, offset), offset);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                       _mm_xor_si128(words, _mm_set1_epi16(static_cast<short>(0x8000))));
    }
    return true;
  }
};
#else
using LaneSum = Sum;
#endif

template <typename Pixel>
const Pixel* UncheckedPixelAt(const PF_EffectWorld& src, std::int64_t i, std::int64_t j) {
  return sample_kernels_detail::RowOf<Pixel>(src, j) + i;
}

template <typename Pixel>
const Pixel* PixelAt(const PF_EffectWorld& src, std::int64_t i, std::int64_t j) {
  if (i < 0 || j < 0 || i >= src.width || j >= src.height) {
    return nullptr;
  }
  return UncheckedPixelAt<Pixel>(src, i, j);
}

// A sum of the one term 1 x channel is the channel itself, and rounding a whole number to
// nearest leaves it as it is: an 8-bit pixel comes out unchanged, a 16-bit one clamped to the
// depth's range. Float goes through the sum, which turns -0 into +0.
template <typename Pixel>
Pixel OneTap(const Pixel& p) {
  if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
    return p;
  } else if constexpr (std::is_same_v<Pixel, PF_Pixel16>) {
    constexpr A_u_short kMax = PF_MAX_CHAN16;
    return {std::min(p.alpha, kMax), std::min(p.red, kMax), std::min(p.green, kMax),
            std::min(p.blue, kMax)};
  } else {
    Sum sum;
    sum.Add(p, 1.0);
    return sum.Finish<Pixel>();
  }
}

// Whether adding weight 0 x the pixel leaves every channel's sum as it was: it adds +0 or -0,
// and a sum that starts at +0 and only ever grows by products of weights that are not negative
// is never -0, so either is nothing. Only an infinite or NaN float channel makes the term NaN.
template <typename Pixel>
bool ZeroWeightAddsNothing(const Pixel& p) {
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    return std::isfinite(p.alpha) && std::isfinite(p.red) && std::isfinite(p.green) &&
           std::isfinite(p.blue);
  } else {
    (void)p;
    return true;
  }
}

// Which NaN a sum of two NaNs gives depends on the order in which the compiler hands an addition
// its operands, and two copies of one sum need not get the same order; so a float sample that
// comes out NaN anywhere is taken from the plain form instead, and is that form's NaN.
template <typename Pixel>
bool HasNaN(const Pixel& p) {
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    return std::isnan(p.alpha) || std::isnan(p.red) || std::isnan(p.green) || std::isnan(p.blue);
  } else {
    (void)p;
    return false;
  }
}

// Weights of the pixels a box [centre - radius, centre + radius] covers along one axis, clipped
// to the pixels 0..count-1; the weights of pixels outside are dropped, not redistributed.
class AxisWeights {
 public:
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
    return high > low ? (high - low) * inverse_width_ : 0.0;
  }

 private:
  bool point_ = false;
  double low_edge_ = 0, high_edge_ = 0, inverse_width_ = 0;
  std::int64_t first_ = 0, last_ = -1;
};

// A box wider than this many columns (radii of hundreds of pixels) takes the plain road rather
// than a larger buffer on the stack.
constexpr std::int64_t kMaxBoxColumns = 256;

// How near a half an integer depth's area sum in doubles must come to be worked out again in
// whole numbers. Each of the sum's roundings errs by at most 2^-53 of a term, and the terms add
// up to at most 2^16 (the channel's range, the weights summing to at most 1), so a sum of n
// terms errs by less than (n + 8) x 2^-37; the margin is 32 times that, counting at least as
// many terms as a box of the fast road can hold, so that both roads draw the line in one place.
constexpr double kMarginPerTerm = 0x1p-32;
constexpr double kFastAreaMargin =
    static_cast<double>(kMaxBoxColumns * kMaxBoxColumns + 8) * kMarginPerTerm;
double AreaMargin(const AxisWeights& columns, const AxisWeights& rows) {
  const std::int64_t terms = std::max<std::int64_t>(columns.last() - columns.first() + 1, 0) *
                             std::max<std::int64_t>(rows.last() - rows.first() + 1, 0);
  return static_cast<double>(std::max(terms, kMaxBoxColumns * kMaxBoxColumns) + 8) * kMarginPerTerm;
}

// One axis's weights, pixels first..last, worked out once per sample.
struct BoxAxis {
  std::int64_t first = 0;
  std::int64_t last = -1;
  double weights[kMaxBoxColumns];  // of pixels first..last, first at [0]

  explicit BoxAxis(const AxisWeights& axis) : first(axis.first()), last(axis.last()) {
    for (std::int64_t i = first; i <= last; ++i) {
      weights[i - first] = axis.Weight(i);
    }
  }
  double Weight(std::int64_t i) const { return weights[i - first]; }
};

// One axis of a box in whole numbers: a position and a radius in 16.16 put both box edges on
// the 2^-16 grid, so each pixel's share of the box is a whole number of steps of it, and the
// box's width too (1 and 1 for a point sample). The pixels are those of AxisWeights.
class ExactAxis {
 public:
  ExactAxis(PF_Fixed centre, PF_Fixed radius, std::int64_t count) {
    if (radius > 0) {
      low_edge_ = std::int64_t{centre} - radius;
      high_edge_ = std::int64_t{centre} + radius;
      width_ = 2 * std::int64_t{radius};
      first_ = (low_edge_ + 0x8000) >> 16;
      last_ = (high_edge_ + 0x8000) >> 16;
    } else {
      point_ = true;
      first_ = last_ = (std::int64_t{centre} + 0x8000) >> 16;
    }
    first_ = std::max<std::int64_t>(first_, 0);
    last_ = std::min<std::int64_t>(last_, count - 1);
  }

  std::int64_t first() const { return first_; }
  std::int64_t last() const { return last_; }
  std::int64_t width() const { return width_; }
  std::int64_t Share(std::int64_t i) const {
    if (point_) {
      return 1;
    }
    const std::int64_t low = std::max(low_edge_, i * 0x10000 - 0x8000);
    const std::int64_t high = std::min(high_edge_, i * 0x10000 + 0x8000);
    return high > low ? high - low : 0;
  }

 private:
  bool point_ = false;
  std::int64_t low_edge_ = 0, high_edge_ = 0, width_ = 1;
  std::int64_t first_ = 0, last_ = -1;
};

// The area sample of an integer depth worked out exactly: the sum of share x share x channel
// over the box's area, rounded halves up. A pixel's share is at most 2^16 along an axis, a box
// at most 2^32 across and a channel below 2^16, so every sum stays below 2^82.
template <typename Pixel>
Pixel SampleAreaExact(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, PF_Fixed x_radius,
                      PF_Fixed y_radius) {
  // Both compilers the host is built with, for its 64-bit targets, have 128-bit integers.
  __extension__ typedef unsigned __int128 Wide;
  const ExactAxis columns(x, x_radius, src.width);
  const ExactAxis rows(y, y_radius, src.height);
  Wide sums[4] = {0, 0, 0, 0};
  for (std::int64_t j = rows.first(); j <= rows.last(); ++j) {
    const Wide row_share = static_cast<Wide>(rows.Share(j));
    const Pixel* row = PixelAt<Pixel>(src, 0, j);
    for (std::int64_t i = columns.first(); i <= columns.last(); ++i) {
      const Wide share = row_share * static_cast<Wide>(columns.Share(i));
      const Pixel& p = row[i];
      sums[0] += share * p.alpha;
      sums[1] += share * p.red;
      sums[2] += share * p.green;
      sums[3] += share * p.blue;
    }
  }
  const Wide area = static_cast<Wide>(columns.width()) * static_cast<Wide>(rows.width());
  using Channel = typename DepthFacts<Pixel>::Channel;
  const auto channel = [area](Wide sum) {
    const Wide rounded = (2 * sum + area) / (2 * area);
    constexpr auto kMax = static_cast<Wide>(DepthFacts<Pixel>::kChannelMax);
    return static_cast<Channel>(rounded < kMax ? rounded : kMax);
  };
  Pixel p;
  p.alpha = channel(sums[0]);
  p.red = channel(sums[1]);
  p.green = channel(sums[2]);
  p.blue = channel(sums[3]);
  return p;
}

// An area sample from its sum in doubles; an integer depth's sum within margin of a half takes
// the exact form instead.
template <typename Pixel, typename Sums>
Pixel FinishArea(const Sums& sum, double margin, const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y,
                 PF_Fixed x_radius, PF_Fixed y_radius) {
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    return sum.template Finish<Pixel>();
  } else {
    Pixel p;
    if (sum.FinishAwayFromHalves(margin, &p)) {
      return p;
    }
    return SampleAreaExact<Pixel>(src, x, y, x_radius, y_radius);
  }
}

}  // namespace

template <typename Pixel>
Pixel SampleNearest(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y) {
  const std::int64_t i = (std::int64_t{x} + 0x8000) >> 16;
  const std::int64_t j = (std::int64_t{y} + 0x8000) >> 16;
  const Pixel* p = PixelAt<Pixel>(src, i, j);
  return p != nullptr ? *p : Pixel{};
}

template <typename Pixel>
Pixel SampleSubpixelPlain(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y) {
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
Pixel SampleSubpixelOutOfLine(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y) {
  const PF_Fixed fraction_x = x & 0xFFFF;
  const PF_Fixed fraction_y = y & 0xFFFF;
  sample_kernels_detail::SubpixelTaps<Pixel> taps;
  if (!sample_kernels_detail::TapsInside(src, x, y, &taps)) {
    return SampleSubpixelPlain<Pixel>(src, x, y);
  }
  const Pixel* top = taps.top;
  const Pixel* bottom = taps.bottom;
  const bool right = taps.right;
  const bool below = taps.below;
  if (!right && !below) {
    const Pixel result = OneTap(*top);
    return HasNaN(result) ? SampleSubpixelPlain<Pixel>(src, x, y) : result;
  }
#if PLINKET_SAMPLE_LANES
  if constexpr (!std::is_same_v<Pixel, PF_PixelFloat>) {
    return sample_kernels_detail::BlendWhole(top, bottom, right, below,
                                             static_cast<std::uint32_t>(fraction_x),
                                             static_cast<std::uint32_t>(fraction_y));
  }
#endif
  const double fx = static_cast<double>(fraction_x) / kFixedOne;
  const double fy = static_cast<double>(fraction_y) / kFixedOne;
  const double wx[2] = {1.0 - fx, fx};
  const double wy[2] = {1.0 - fy, fy};
  LaneSum sum;
  sum.Add(top[0], wx[0] * wy[0]);
  if (right) {
    sum.Add(top[1], wx[1] * wy[0]);
  }
  if (below) {
    sum.Add(bottom[0], wx[0] * wy[1]);
    if (right) {
      sum.Add(bottom[1], wx[1] * wy[1]);
    }
  }
  const Pixel result = sum.Finish<Pixel>();
  return HasNaN(result) ? SampleSubpixelPlain<Pixel>(src, x, y) : result;
}

template <typename Pixel>
Pixel SampleAreaPlain(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, PF_Fixed x_radius,
                      PF_Fixed y_radius) {
  const AxisWeights columns(x / kFixedOne, x_radius / kFixedOne, src.width);
  const AxisWeights rows(y / kFixedOne, y_radius / kFixedOne, src.height);
  Sum sum;
  for (std::int64_t j = rows.first(); j <= rows.last(); ++j) {
    const double row_weight = rows.Weight(j);
    const Pixel* row = PixelAt<Pixel>(src, 0, j);
    for (std::int64_t i = columns.first(); i <= columns.last(); ++i) {
      sum.Add(row[i], row_weight * columns.Weight(i));
    }
  }
  return FinishArea<Pixel>(sum, AreaMargin(columns, rows), src, x, y, x_radius, y_radius);
}

template <typename Pixel>
Pixel SampleAreaOutOfLine(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, PF_Fixed x_radius,
                          PF_Fixed y_radius) {
  // Half a pixel each way around a pixel centre, as a flat surface asks: the box is the pixel's
  // own square, of weight (0.5 + 0.5) x 1 / (2 x 0.5) = 1 in each direction, and it touches the
  // pixels to the right and below with weight 0.
  constexpr PF_Fixed kHalfPixel = 0x8000;
  if (x_radius == kHalfPixel && y_radius == kHalfPixel && (x & 0xFFFF) == 0 && (y & 0xFFFF) == 0) {
    const std::int64_t i = x >> 16;
    const std::int64_t j = y >> 16;
    if (i >= 0 && j >= 0 && i < src.width && j < src.height) {
      const Pixel* p = UncheckedPixelAt<Pixel>(src, i, j);
      const bool right = i + 1 < src.width;
      const bool below = j + 1 < src.height;
      const Pixel* under = below ? UncheckedPixelAt<Pixel>(src, i, j + 1) : nullptr;
      if ((!right || ZeroWeightAddsNothing(p[1])) &&
          (!below ||
           (ZeroWeightAddsNothing(under[0]) && (!right || ZeroWeightAddsNothing(under[1]))))) {
        const Pixel result = OneTap(*p);
        return HasNaN(result) ? SampleAreaPlain<Pixel>(src, x, y, x_radius, y_radius) : result;
      }
    }
  }
  const AxisWeights column_axis(x / kFixedOne, x_radius / kFixedOne, src.width);
  const AxisWeights row_axis(y / kFixedOne, y_radius / kFixedOne, src.height);
  if (column_axis.last() - column_axis.first() >= kMaxBoxColumns ||
      row_axis.last() - row_axis.first() >= kMaxBoxColumns) {
    return SampleAreaPlain<Pixel>(src, x, y, x_radius, y_radius);
  }
  const BoxAxis columns(column_axis);
  const BoxAxis rows(row_axis);
  // The pixels to add: all of the box but the columns and rows of weight 0 at its ends (a box
  // edge exactly on a pixel edge touches the next pixel with weight 0), where leaving them out
  // changes nothing.
  std::int64_t first_i = columns.first, last_i = columns.last;
  std::int64_t first_j = rows.first, last_j = rows.last;
  const auto column_adds_nothing = [&](std::int64_t i) {
    for (std::int64_t j = rows.first; j <= rows.last; ++j) {
      if (!ZeroWeightAddsNothing(*UncheckedPixelAt<Pixel>(src, i, j))) {
        return false;
      }
    }
    return true;
  };
  const auto row_adds_nothing = [&](std::int64_t j) {
    const Pixel* row = UncheckedPixelAt<Pixel>(src, 0, j);
    for (std::int64_t i = columns.first; i <= columns.last; ++i) {
      if (!ZeroWeightAddsNothing(row[i])) {
        return false;
      }
    }
    return true;
  };
  while (first_i <= last_i && columns.Weight(last_i) == 0 && column_adds_nothing(last_i)) {
    --last_i;
  }
  while (first_i <= last_i && columns.Weight(first_i) == 0 && column_adds_nothing(first_i)) {
    ++first_i;
  }
  while (first_j <= last_j && rows.Weight(last_j) == 0 && row_adds_nothing(last_j)) {
    --last_j;
  }
  while (first_j <= last_j && rows.Weight(first_j) == 0 && row_adds_nothing(first_j)) {
    ++first_j;
  }
  Pixel result;
  if (first_i == last_i && first_j == last_j && columns.Weight(first_i) == 1.0 &&
      rows.Weight(first_j) == 1.0) {
    result = OneTap(*UncheckedPixelAt<Pixel>(src, first_i, first_j));
  } else {
    LaneSum sum;
    for (std::int64_t j = first_j; j <= last_j; ++j) {
      const double row_weight = rows.Weight(j);
      const Pixel* row = UncheckedPixelAt<Pixel>(src, 0, j);
      for (std::int64_t i = first_i; i <= last_i; ++i) {
        sum.Add(row[i], row_weight * columns.Weight(i));
      }
    }
    result = FinishArea<Pixel>(sum, kFastAreaMargin, src, x, y, x_radius, y_radius);
  }
  return HasNaN(result) ? SampleAreaPlain<Pixel>(src, x, y, x_radius, y_radius) : result;
}

template PF_Pixel8 SampleNearest<PF_Pixel8>(const PF_EffectWorld&, PF_Fixed, PF_Fixed);
template PF_Pixel16 SampleNearest<PF_Pixel16>(const PF_EffectWorld&, PF_Fixed, PF_Fixed);
template PF_PixelFloat SampleNearest<PF_PixelFloat>(const PF_EffectWorld&, PF_Fixed, PF_Fixed);
template PF_Pixel8 SampleSubpixelOutOfLine<PF_Pixel8>(const PF_EffectWorld&, PF_Fixed, PF_Fixed);
template PF_Pixel16 SampleSubpixelOutOfLine<PF_Pixel16>(const PF_EffectWorld&, PF_Fixed, PF_Fixed);
template PF_PixelFloat SampleSubpixelOutOfLine<PF_PixelFloat>(const PF_EffectWorld&, PF_Fixed,
                                                              PF_Fixed);
template PF_Pixel8 SampleAreaOutOfLine<PF_Pixel8>(const PF_EffectWorld&, PF_Fixed, PF_Fixed,
                                                  PF_Fixed, PF_Fixed);
template PF_Pixel16 SampleAreaOutOfLine<PF_Pixel16>(const PF_EffectWorld&, PF_Fixed, PF_Fixed,
                                                    PF_Fixed, PF_Fixed);
template PF_PixelFloat SampleAreaOutOfLine<PF_PixelFloat>(const PF_EffectWorld&, PF_Fixed, PF_Fixed,
                                                          PF_Fixed, PF_Fixed);
template PF_Pixel8 SampleSubpixelPlain<PF_Pixel8>(const PF_EffectWorld&, PF_Fixed, PF_Fixed);
template PF_Pixel16 SampleSubpixelPlain<PF_Pixel16>(const PF_EffectWorld&, PF_Fixed, PF_Fixed);
template PF_PixelFloat SampleSubpixelPlain<PF_PixelFloat>(const PF_EffectWorld&, PF_Fixed,
                                                          PF_Fixed);
template PF_Pixel8 SampleAreaPlain<PF_Pixel8>(const PF_EffectWorld&, PF_Fixed, PF_Fixed, PF_Fixed,
                                              PF_Fixed);
template PF_Pixel16 SampleAreaPlain<PF_Pixel16>(const PF_EffectWorld&, PF_Fixed, PF_Fixed, PF_Fixed,
                                                PF_Fixed);
template PF_PixelFloat SampleAreaPlain<PF_PixelFloat>(const PF_EffectWorld&, PF_Fixed, PF_Fixed,
                                                      PF_Fixed, PF_Fixed);

}  // namespace simhost
