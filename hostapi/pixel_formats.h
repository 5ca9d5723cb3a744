// The host's three pixel formats and what each holds, in one place for the effect, the simulated
// host and the renderer: the format of each pixel type, its size in bytes, its bits per channel,
// and the format a world's flags tell when the host cannot be asked (8 or 16 bits only: the
// flags have no word for float). The facts themselves are in hostapi/visit_pixel_format.h.
#pragma once

#include <cstddef>

#include "hostapi/pf_world.h"
#include "hostapi/visit_pixel_format.h"

template <typename Pixel>
struct PixelFormatOf {
  static constexpr PF_PixelFormat value = DepthFacts<Pixel>::kPixelFormat;
};

// 0 for anything but the three formats.
constexpr std::size_t PixelSizeOf(PF_PixelFormat pixel_format) {
  return VisitPixelFormat(
      pixel_format, [](auto depth) { return sizeof(typename decltype(depth)::Pixel); },
      [] { return std::size_t{0}; });
}

// 8, 16 or 32; 0 for anything but the three formats.
constexpr int BitsPerChannelOf(PF_PixelFormat pixel_format) {
  return VisitPixelFormat(
      pixel_format, [](auto depth) { return decltype(depth)::kBitsPerChannel; }, [] { return 0; });
}

// The format of bits per channel (8, 16 or 32); PF_PixelFormat_INVALID for any other.
constexpr PF_PixelFormat PixelFormatOfBits(int bits) {
  switch (bits) {
    case 8:
      return PF_PixelFormat_ARGB32;
    case 16:
      return PF_PixelFormat_ARGB64;
    case 32:
      return PF_PixelFormat_ARGB128;
    default:
      return PF_PixelFormat_INVALID;
  }
}

constexpr PF_PixelFormat PixelFormatOfWorldFlags(A_long world_flags) {
  return (world_flags & PF_WorldFlag_DEEP) != 0 ? PF_PixelFormat_ARGB64 : PF_PixelFormat_ARGB32;
}
