// What differs between the three pixel depths, so per-depth code is written once: the channel
// type and range, the conversions between a channel and the lighting model's 0..1 range, the
// host's sampling suite and the form of the per-pixel callback its iterator calls. Only the three
// host pixel types have traits; any other type fails to compile.
#pragma once

#include "hostapi/pf_entry.h"

template <typename Pixel>
struct PixelTraits;

template <>
struct PixelTraits<PF_Pixel8> {
  using Channel = A_u_char;
  static constexpr bool kBounded = true;
  static constexpr A_long kMax = PF_MAX_CHAN8;
  static constexpr PF_PixelFormat kPixelFormat = PF_PixelFormat_ARGB32;

  using SamplingSuite = PF_Sampling8Suite1;
  using SampleFunc = PF_Sample8Func;
  static constexpr const char* kSamplingSuiteName = kPFSampling8Suite;
  using IterateFunc = PF_IteratePixel8Func;

  // A multiplication by 1/255, not a division, so every build rounds the same way.
  static double ToUnit(Channel channel) { return channel * 0.00392156862745098; }
  // "Not greater than 0" also catches NaN, which becomes 0.
  static Channel FromUnit(double value) {
    const double v = value * 255.0;
    if (!(v > 0.0)) {
      return 0;
    }
    if (v >= 255.0) {
      return 255;
    }
    return static_cast<Channel>(v);
  }
};

template <>
struct PixelTraits<PF_Pixel16> {
  using Channel = A_u_short;
  static constexpr bool kBounded = true;
  static constexpr A_long kMax = PF_MAX_CHAN16;
  static constexpr PF_PixelFormat kPixelFormat = PF_PixelFormat_ARGB64;

  using SamplingSuite = PF_Sampling16Suite1;
  using SampleFunc = PF_Sample16Func;
  static constexpr const char* kSamplingSuiteName = kPFSampling16Suite;
  using IterateFunc = PF_IteratePixel16Func;

  // 2^-15: the host's 16-bit range ends at 32768, not 65535.
  static double ToUnit(Channel channel) { return channel * 0.000030517578125; }
  static Channel FromUnit(double value) {
    const double v = value * 32768.0;
    if (!(v > 0.0)) {
      return 0;
    }
    if (v >= 32768.0) {
      return 32768;
    }
    return static_cast<Channel>(v);
  }
};

template <>
struct PixelTraits<PF_PixelFloat> {
  using Channel = PF_FpShort;
  static constexpr bool kBounded = false;
  static constexpr PF_PixelFormat kPixelFormat = PF_PixelFormat_ARGB128;

  using SamplingSuite = PF_SamplingFloatSuite1;
  using SampleFunc = PF_SampleFloatFunc;
  static constexpr const char* kSamplingSuiteName = kPFSamplingFloatSuite;
  using IterateFunc = PF_IteratePixelFloatFunc;

  static double ToUnit(Channel channel) { return static_cast<double>(channel); }
  // Float keeps light above white and below black; only the precision is reduced.
  static Channel FromUnit(double value) { return static_cast<Channel>(value); }
};
