// Folds a sampling position back into 0..extent by mirrored tiling: the line is cut into tiles
// of one period starting at 0, even tiles keep their order, odd tiles are reversed, and offset
// shifts the position within its tile. Positions and lengths are in full-resolution layer pixels.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// The fold of a position outside the first tile; kept out of line, so the callers' common case
// stays small enough to be compiled into them.
[[gnu::noinline]] inline double MirrorFromAnyTile(double s, double extent, double period,
                                                  double offset) {
  const double quotient = s / period;
  // A zero, infinite or tiny period (a layer a pixel or two across) has no usable tile index,
  // and a NaN position has none either: clamp into the layer instead. The lower bound leaves
  // room for the tile index to step down by one.
  if (!std::isfinite(period) || !(quotient > -2147483648.0 && quotient < 2147483648.0)) {
    if (!(s > 0.0)) {
      return 0.0;
    }
    return s > extent ? extent : s;
  }
  auto m = static_cast<std::int32_t>(quotient);
  double r = s - static_cast<double>(m) * period;
  if (r < 0.0) {
    r = r + period;
    m = m - 1;
  }
  double t = r + offset;
  if ((m & 1) != 0) {
    t = extent - t;
  }
  return t;
}

inline double MirrorIntoRange(double s, double extent, double period, double offset) {
  // Most positions already lie in the first tile, where the quotient is below 1 (a double below
  // the period divided by it never rounds up to 1), the tile index 0 and the remainder the
  // position itself, signed zero included: the division can be skipped. The last test keeps an
  // infinite period on the clamping path.
  if (s >= 0.0 && s < period && period < std::numeric_limits<double>::infinity()) {
    return s + offset;
  }
  return MirrorFromAnyTile(s, extent, period, offset);
}
