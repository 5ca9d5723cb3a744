// One pixel converted between the host's depths, as the host converts a layer for a render of
// another depth and an 8-bit fill colour for a deeper world: between integer depths rounded to
// nearest (halves up), to float divided by the channel maximum, from float scaled, rounded to
// nearest and clamped into the integer range (NaN becomes 0).
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "hostapi/visit_pixel_format.h"

namespace simhost {

template <typename To, typename From>
typename DepthFacts<To>::Channel ConvertChannel(typename DepthFacts<From>::Channel value) {
  using ToChannel = typename DepthFacts<To>::Channel;
  constexpr double kToMax = DepthFacts<To>::kChannelMax;
  if constexpr (std::is_same_v<To, From>) {
    return value;
  } else if constexpr (!DepthFacts<To>::kBounded) {
    return static_cast<ToChannel>(value) / static_cast<ToChannel>(DepthFacts<From>::kChannelMax);
  } else if constexpr (!DepthFacts<From>::kBounded) {
    const double scaled = static_cast<double>(value) * kToMax;
    if (!(scaled > 0.0)) {
      return 0;
    }
    if (scaled >= kToMax) {
      return static_cast<ToChannel>(kToMax);
    }
    return static_cast<ToChannel>(std::floor(scaled + 0.5));
  } else {
    constexpr auto kFromMax = static_cast<std::int64_t>(DepthFacts<From>::kChannelMax);
    return static_cast<ToChannel>(
        (std::int64_t{value} * static_cast<std::int64_t>(kToMax) + kFromMax / 2) / kFromMax);
  }
}

template <typename To, typename From>
To ConvertPixel(const From& pixel) {
  return To{ConvertChannel<To, From>(pixel.alpha), ConvertChannel<To, From>(pixel.red),
            ConvertChannel<To, From>(pixel.green), ConvertChannel<To, From>(pixel.blue)};
}

}  // namespace simhost
