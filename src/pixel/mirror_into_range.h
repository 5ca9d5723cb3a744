// Folds a sampling position back into 0..extent by mirrored tiling: the line is cut into tiles
// of one period starting at 0, even tiles keep their order, odd tiles are reversed, and offset
// shifts the position within its tile. Positions and lengths are in full-resolution layer pixels.
#pragma once

#include <cmath>
#include <cstdint>

inline double MirrorIntoRange(double s, double extent, double period, double offset) {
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
