// The three channel depths of the host's layers: 8 bits (0..255), 16 bits (0..32768) and
// 32-bit float (unbounded, 1.0 is full), and the host's pixel format of each.
#pragma once

#include <string>

#include "hostapi/pf_world.h"
#include "hostapi/pixel_formats.h"
#include "hostapi/visit_pixel_format.h"

namespace plinket {

enum class PixelDepth { k8 = 8, k16 = 16, kFloat = 32 };

inline PF_PixelFormat PixelFormatOf(PixelDepth depth) {
  return PixelFormatOfBits(static_cast<int>(depth));
}

// "8-bit", "16-bit", "32-bit float".
inline std::string DepthName(PixelDepth depth) {
  return VisitPixelFormat(
      PixelFormatOf(depth),
      [](auto facts) {
        return std::to_string(facts.kBitsPerChannel) + (facts.kBounded ? "-bit" : "-bit float");
      },
      [] { return std::string(); });
}

}  // namespace plinket
