// What differs between the three pixel depths, so per-depth code is written once: the host's
// facts of each depth (hostapi/visit_pixel_format.h: the channel type and range, the pixel
// format, the sampling suite and its samplers, the form of the per-pixel callback), and the
// effect's own: the conversions between a channel and the lighting model's 0..1 range and where
// the depth's pixel iterator is found. Only the three host pixel types have traits; any other
// type fails to compile.
#pragma once

#include "hostapi/pf_entry.h"
#include "hostapi/visit_pixel_format.h"

template <typename Pixel>
struct PixelTraits;

// kChannelMax is the channel value of full intensity; a light's colour is divided by it.
template <>
struct PixelTraits<PF_Pixel8> : DepthFacts<PF_Pixel8> {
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
struct PixelTraits<PF_Pixel16> : DepthFacts<PF_Pixel16> {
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

// Float channels are already in the lighting range; dividing a light's colour by 1 changes no bit.
template <>
struct PixelTraits<PF_PixelFloat> : DepthFacts<PF_PixelFloat> {
  // The iterator comes in a suite of its own, held only while it runs.
  using IterateSuite = PF_iterateFloatSuite1;

  static double ToUnit(Channel channel) { return static_cast<double>(channel); }
  // Float keeps light above white and below black; only the precision is reduced.
  static Channel FromUnit(double value) { return static_cast<Channel>(value); }
};
