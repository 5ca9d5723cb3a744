// The host's three pixel formats and what each holds, in one place for the effect, the simulated
// host and the renderer: the pixel type of each format, its size in bytes, its bits per channel,
// and the format a world's flags tell when the host cannot be asked (8 or 16 bits only: the
// flags have no word for float).
#pragma once

#include <cstddef>

#include "hostapi/pf_world.h"

template <typename Pixel>
struct PixelFormatOf;
template <>
struct PixelFormatOf<PF_Pixel8> {
  static constexpr PF_PixelFormat value = PF_PixelFormat_ARGB32;
};
template <>
struct PixelFormatOf<PF_Pixel16> {
  static constexpr PF_PixelFormat value = PF_PixelFormat_ARGB64;
};
template <>
struct PixelFormatOf<PF_PixelFloat> {
  static constexpr PF_PixelFormat value = PF_PixelFormat_ARGB128;
};

// 0 for anything but the three formats.
constexpr std::size_t PixelSizeOf(PF_PixelFormat pixel_format) {
  switch (pixel_format) {
    case PF_PixelFormat_ARGB32:
      return sizeof(PF_Pixel8);
    case PF_PixelFormat_ARGB64:
      return sizeof(PF_Pixel16);
    case PF_PixelFormat_ARGB128:
      return sizeof(PF_PixelFloat);
    default:
      return 0;
  }
}

// 8, 16 or 32; 0 for anything but the three formats.
constexpr int BitsPerChannelOf(PF_PixelFormat pixel_format) {
  return static_cast<int>(PixelSizeOf(pixel_format) * 8 / 4);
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
