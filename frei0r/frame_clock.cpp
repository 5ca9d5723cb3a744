#include "frei0r/frame_clock.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <numeric>

namespace plinket_frei0r {

std::int32_t FrameClock::HostTime(double seconds) const {
  // The host's clock counts whole units, so a time inside a unit belongs to the unit it falls
  // in; the tolerance keeps a grid time that arrives a rounding error early (a host's seconds
  // are themselves computed) on its own unit.
  const double units = std::floor(seconds * time_scale + 1e-4);
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  if (!(units >= kLow)) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (units > kHigh) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(units);
}

FrameClock ClockForRate(double frames_per_second) {
  for (const double base : {24.0, 30.0, 60.0}) {
    if (std::fabs(frames_per_second - base * 1000.0 / 1001.0) < 0.005) {
      return FrameClock{static_cast<std::uint32_t>(base * 1000), 1001};
    }
  }
  std::int64_t units = std::llround(frames_per_second * 1000.0);
  std::int64_t step = 1000;
  const std::int64_t divisor = std::gcd(units, step);
  units /= divisor;
  step /= divisor;
  return FrameClock{static_cast<std::uint32_t>(units), static_cast<std::int32_t>(step)};
}

}  // namespace plinket_frei0r
