// The one dispatch from a pixel format to its pixel type, for the simulated host, the renderer,
// the benchmarks and the tests, and every fact of a depth beside it, so per-depth code is written
// once: VisitPixelFormat hands a generic callable the DepthFacts of the format's depth, whose
// Pixel is the type. The effect itself dispatches once, in DispatchRender, and builds its traits
// on these facts.
//
//   VisitPixelFormat(
//       world.pixel_format(),
//       [&](auto depth) {
//         using Pixel = typename decltype(depth)::Pixel;
//         return world.At<Pixel>(x, y).red / depth.kChannelMax;
//       },
//       [] { return 0.0; });
//
// Only the three host pixel types have facts; any other type fails to compile.
#pragma once

#include <utility>

#include "hostapi/pf_suites.h"

template <typename P>
struct DepthFacts;

template <>
struct DepthFacts<PF_Pixel8> {
  using Pixel = PF_Pixel8;
  using Channel = A_u_char;
  static constexpr PF_PixelFormat kPixelFormat = PF_PixelFormat_ARGB32;
  static constexpr int kBitsPerChannel = 8;
  // Integer channels lie in 0..kChannelMax, and the host rounds and clamps into that range; a
  // float channel is bounded by nothing, and its full intensity is 1.
  static constexpr bool kBounded = true;
  static constexpr double kChannelMax = PF_MAX_CHAN8;

  using SamplingSuite = PF_Sampling8Suite1;
  static constexpr const char* kSamplingSuiteName = kPFSampling8Suite;
  using SampleFunc = PF_Sample8Func;
  static constexpr SampleFunc SamplingSuite::*kNearestSample = &SamplingSuite::nn_sample;
  static constexpr SampleFunc SamplingSuite::*kSubpixelSample = &SamplingSuite::subpixel_sample;
  static constexpr SampleFunc SamplingSuite::*kAreaSample = &SamplingSuite::area_sample;

  using IterateFunc = PF_IteratePixel8Func;
};

template <>
struct DepthFacts<PF_Pixel16> {
  using Pixel = PF_Pixel16;
  using Channel = A_u_short;
  static constexpr PF_PixelFormat kPixelFormat = PF_PixelFormat_ARGB64;
  static constexpr int kBitsPerChannel = 16;
  // The host's 16-bit range ends at 32768, not 65535.
  static constexpr bool kBounded = true;
  static constexpr double kChannelMax = PF_MAX_CHAN16;

  using SamplingSuite = PF_Sampling16Suite1;
  static constexpr const char* kSamplingSuiteName = kPFSampling16Suite;
  using SampleFunc = PF_Sample16Func;
  static constexpr SampleFunc SamplingSuite::*kNearestSample = &SamplingSuite::nn_sample16;
  static constexpr SampleFunc SamplingSuite::*kSubpixelSample = &SamplingSuite::subpixel_sample16;
  static constexpr SampleFunc SamplingSuite::*kAreaSample = &SamplingSuite::area_sample16;

  using IterateFunc = PF_IteratePixel16Func;
};

template <>
struct DepthFacts<PF_PixelFloat> {
  using Pixel = PF_PixelFloat;
  using Channel = PF_FpShort;
  static constexpr PF_PixelFormat kPixelFormat = PF_PixelFormat_ARGB128;
  static constexpr int kBitsPerChannel = 32;
  static constexpr bool kBounded = false;
  static constexpr double kChannelMax = 1.0;

  using SamplingSuite = PF_SamplingFloatSuite1;
  static constexpr const char* kSamplingSuiteName = kPFSamplingFloatSuite;
  using SampleFunc = PF_SampleFloatFunc;
  static constexpr SampleFunc SamplingSuite::*kNearestSample = &SamplingSuite::nn_sample_float;
  static constexpr SampleFunc SamplingSuite::*kSubpixelSample =
      &SamplingSuite::subpixel_sample_float;
  static constexpr SampleFunc SamplingSuite::*kAreaSample = &SamplingSuite::area_sample_float;

  using IterateFunc = PF_IteratePixelFloatFunc;
};

// visit(DepthFacts<Pixel>{}) for the pixel type of format; otherwise() for any other format.
// Both must give the same type.
template <typename Visit, typename Otherwise>
constexpr decltype(auto) VisitPixelFormat(PF_PixelFormat format, Visit&& visit,
                                          Otherwise&& otherwise) {
  switch (format) {
    case PF_PixelFormat_ARGB32:
      return std::forward<Visit>(visit)(DepthFacts<PF_Pixel8>{});
    case PF_PixelFormat_ARGB64:
      return std::forward<Visit>(visit)(DepthFacts<PF_Pixel16>{});
    case PF_PixelFormat_ARGB128:
      return std::forward<Visit>(visit)(DepthFacts<PF_PixelFloat>{});
    default:
      return std::forward<Otherwise>(otherwise)();
  }
}
