// Conversion of a double to the host's 32-bit integer by truncation toward zero. Values beyond the
// 32-bit range saturate at its ends and NaN gives 0, so the result is the same on every platform
// instead of depending on what the processor does with an out-of-range conversion. Sums of host
// integers, taken in 64 bits, saturate the same way.
#pragma once

#include <cstdint>
#include <limits>

#include "hostapi/pf_basic.h"

inline A_long TruncateToLong(double value) {
  constexpr double kLowest = static_cast<double>(std::numeric_limits<A_long>::min());
  constexpr double kAboveHighest = -kLowest;
  if (value != value) {
    return 0;
  }
  if (value <= kLowest) {
    return std::numeric_limits<A_long>::min();
  }
  if (value >= kAboveHighest) {
    return std::numeric_limits<A_long>::max();
  }
  return static_cast<A_long>(value);
}

inline A_long SaturateToLong(std::int64_t value) {
  if (value < std::numeric_limits<A_long>::min()) {
    return std::numeric_limits<A_long>::min();
  }
  if (value > std::numeric_limits<A_long>::max()) {
    return std::numeric_limits<A_long>::max();
  }
  return static_cast<A_long>(value);
}
