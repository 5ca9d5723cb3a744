// The span of memory one core owns at a time. A flag every thread reads for every pixel sits on a
// line of its own, so a lock or counter written beside it does not drag it from core to core.
#pragma once

#include <cstddef>

namespace simhost {

inline constexpr std::size_t kCacheLine = 64;

}  // namespace simhost
