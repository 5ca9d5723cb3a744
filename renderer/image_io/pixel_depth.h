// The three channel depths of the host's layers: 8 bits (0..255), 16 bits (0..32768) and
// 32-bit float (unbounded, 1.0 is full), and the host's pixel format of each.
#pragma once

#include <string>

#include "hostapi/pf_world.h"
#include "hostapi/pixel_formats.h"

namespace plinket {

enum class PixelDepth { k8 = 8, k16 = 16, kFloat = 32 };

inline PF_PixelFormat PixelFormatOf(PixelDepth depth) {
  return PixelFormatOfBits(static_cast<int>(depth));
}

inline std::string DepthName(PixelDepth depth) {
  switch (depth) {
    case PixelDepth::k8:
      return "8-bit";
    case PixelDepth::k16:
      return "16-bit";
    case PixelDepth::kFloat:
      break;
  }
  return "32-bit float";
}

}  // namespace plinket
