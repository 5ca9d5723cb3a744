#include "core/pixel_traits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ConversionCase {
  double lit;
  double channel;
};

// A lit value as each depth stores it: the integer depths truncate and clamp to their range (a
// NaN gives 0), float keeps light above white and below black at single precision.
template <typename Pixel>
struct LitToChannel;

template <>
struct LitToChannel<PF_Pixel8> {
  static constexpr ConversionCase kCases[] = {
      {0.5, 127}, {1.2, 255}, {-0.1, 0}, {kNaN, 0}, {1.0, 255}, {0.0, 0}, {254.5 / 255.0, 254},
  };
};

template <>
struct LitToChannel<PF_Pixel16> {
  static constexpr ConversionCase kCases[] = {
      {0.5, 16384}, {1.0, 32768}, {1.5, 32768}, {-0.2, 0}, {kNaN, 0}, {0.99999, 32767},
  };
};

template <>
struct LitToChannel<PF_PixelFloat> {
  static constexpr ConversionCase kCases[] = {
      {1.7, static_cast<double>(1.7f)},
      {-0.2, static_cast<double>(-0.2f)},
  };
};

template <typename Pixel>
class PixelTraitsDepth : public testing::Test {};

using Depths = testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(PixelTraitsDepth, Depths);

TYPED_TEST(PixelTraitsDepth, LitValuesBecomeTheDepthsChannels) {
  for (const ConversionCase& c : LitToChannel<TypeParam>::kCases) {
    EXPECT_EQ(static_cast<double>(PixelTraits<TypeParam>::FromUnit(c.lit)), c.channel)
        << "lit " << c.lit;
  }
}

TEST(PixelTraits, ChannelsScaleIntoTheLightingRange) {
  EXPECT_EQ(PixelTraits<PF_Pixel16>::ToUnit(32768), 1.0);
  EXPECT_EQ(PixelTraits<PF_Pixel16>::ToUnit(16384), 0.5);
  EXPECT_NEAR(PixelTraits<PF_Pixel8>::ToUnit(255), 1.0, 1e-15);
  EXPECT_NEAR(PixelTraits<PF_Pixel8>::ToUnit(51), 0.2, 1e-15);
  EXPECT_EQ(PixelTraits<PF_PixelFloat>::ToUnit(-0.25f), -0.25);
  EXPECT_EQ(PixelTraits<PF_PixelFloat>::ToUnit(3.5f), 3.5);
  // The 1/255 factor is slightly short of exact, and the way back truncates: a few unlit
  // 8-bit values come back one step darker, the same on every machine.
  EXPECT_EQ(PixelTraits<PF_Pixel8>::FromUnit(PixelTraits<PF_Pixel8>::ToUnit(33)), 32);
  EXPECT_EQ(PixelTraits<PF_Pixel8>::FromUnit(PixelTraits<PF_Pixel8>::ToUnit(34)), 34);
  EXPECT_EQ(PixelTraits<PF_Pixel8>::FromUnit(PixelTraits<PF_Pixel8>::ToUnit(255)), 255);
}

}  // namespace
