// What differs between the three pixel depths, so per-depth code is written once: the channel
// type and range, the conversions between a channel and the lighting model's 0..1 range, the
// host's sampling suite and its two samplers, the host's pixel iterator and the form of the
// per-pixel callback it calls, and the pixel format. Only the three host pixel types have
// traits; any other type fails to compile.
#pragma once

#include "hostapi/pf_entry.h"
#include "hostapi/pixel_formats.h"

template <typename Pixel>
struct PixelTraits;

template <>
struct PixelTraits<PF_Pixel8> {
  using Channel = A_u_char;
  // The channel value of full intensity; a light's colour is divided by it.
  static constexpr bool kBounded = true;
  static constexpr double kChannelMax = PF_MAX_CHAN8;
  static constexpr PF_PixelFormat kPixelFormat = PixelFormatOf<PF_Pixel8>::value;

  using SamplingSuite = PF_Sampling8Suite1;
  static constexpr const char* kSamplingSuiteName = kPFSampling8Suite;
  using SampleFunc = PF_Sample8Func;
  static constexpr SampleFunc SamplingSuite::*kAreaSample = &SamplingSuite::area_sample;
  static constexpr SampleFunc SamplingSuite::*kSubpixelSample = &SamplingSuite::subpixel_sample;

  using IterateFunc = PF_IteratePixel8Func;
  // The iterator is one of the host's utility callbacks.
  static constexpr auto kUtilityIterate = &PF_UtilCallbacks::iterate;

  // A multiplication by 0.00392156862745098 (the double nearest 1/255), not a division by 255:
  // the two differ in the last bit for some channels, and the frames are made with this one.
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
  static constexpr double kChannelMax = PF_MAX_CHAN16;
  static constexpr PF_PixelFormat kPixelFormat = PixelFormatOf<PF_Pixel16>::value;

  using SamplingSuite = PF_Sampling16Suite1;
  static constexpr const char* kSamplingSuiteName = kPFSampling16Suite;
  using SampleFunc = PF_Sample16Func;
  static constexpr SampleFunc SamplingSuite::*kAreaSample = &SamplingSuite::area_sample16;
  static constexpr SampleFunc SamplingSuite::*kSubpixelSample = &SamplingSuite::subpixel_sample16;

  using IterateFunc = PF_IteratePixel16Func;
  static constexpr auto kUtilityIterate = &PF_UtilCallbacks::iterate16;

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
  // Float channels are already in the lighting range; dividing by 1 changes no bit.
  static constexpr bool kBounded = false;
  static constexpr double kChannelMax = 1.0;
  static constexpr PF_PixelFormat kPixelFormat = PixelFormatOf<PF_PixelFloat>::value;

  using SamplingSuite = PF_SamplingFloatSuite1;
  static constexpr const char* kSamplingSuiteName = kPFSamplingFloatSuite;
  using SampleFunc = PF_SampleFloatFunc;
  static constexpr SampleFunc SamplingSuite::*kAreaSample = &SamplingSuite::area_sample_float;
  static constexpr SampleFunc SamplingSuite::*kSubpixelSample =
      &SamplingSuite::subpixel_sample_float;

  using IterateFunc = PF_IteratePixelFloatFunc;
  // The iterator comes in a suite of its own, held only while it runs.
  using IterateSuite = PF_iterateFloatSuite1;

  static double ToUnit(Channel channel) { return static_cast<double>(channel); }
  // Float keeps light above white and below black; only the precision is reduced.
  static Channel FromUnit(double value) { return static_cast<Channel>(value); }
};
