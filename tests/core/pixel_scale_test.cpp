/*
 * Checks the scale factors that PixelScale derives from a grid's downsampling and pixel aspect
 * ratio. A table covers each factor alone and both together, and a separate test covers a very
 * large denominator.
 */
#include "core/pixel_scale.h"

#include <gtest/gtest.h>

namespace {

// Across, the expected scale is downsampling times inverse aspect: a quarter at aspect 1/2 gives
// 0.25 * 2 = 0.5, hence inverse 2 and fixed 0.5 * 65536 = 32768. Down, aspect plays no part.
struct ScaleCase {
  const char* name;
  PF_RationalScale downsample_x;
  PF_RationalScale downsample_y;
  PF_RationalScale pixel_aspect_ratio;
  double inverse_aspect;
  double scale_x;
  double scale_y;
  double inverse_scale_x;
  double inverse_scale_y;
  double fixed_scale_x;
  double fixed_scale_y;
};

TEST(PixelScale, RelatesHostPixelsToFullResolutionSquarePixels) {
  // clang-format off
  const ScaleCase cases[] = {
      {"full resolution", {1, 1}, {1, 1}, {1, 1}, 1.0, 1.0, 1.0, 1.0, 1.0, 65536.0, 65536.0},
      {"half resolution", {1, 2}, {1, 2}, {1, 1}, 1.0, 0.5, 0.5, 2.0, 2.0, 32768.0, 32768.0},
      {"aspect 2/1", {1, 1}, {1, 1}, {2, 1}, 0.5, 0.5, 1.0, 2.0, 1.0, 32768.0, 65536.0},
      {"quarter across, aspect 1/2", {1, 4}, {1, 1}, {1, 2}, 2.0, 0.5, 1.0, 2.0, 1.0, 32768.0, 65536.0},
  };
  // clang-format on
  for (const ScaleCase& c : cases) {
    const PixelScale scale(PixelGrid{c.downsample_x, c.downsample_y, c.pixel_aspect_ratio});
    SCOPED_TRACE(c.name);
    // Exact comparison works because every ratio in the table is a power of two, which a double
    // holds without rounding.
    EXPECT_EQ(scale.inverse_aspect, c.inverse_aspect);
    EXPECT_EQ(scale.scale_x, c.scale_x);
    EXPECT_EQ(scale.scale_y, c.scale_y);
    EXPECT_EQ(scale.inverse_scale_x, c.inverse_scale_x);
    EXPECT_EQ(scale.inverse_scale_y, c.inverse_scale_y);
    EXPECT_EQ(scale.fixed_scale_x, c.fixed_scale_x);
    EXPECT_EQ(scale.fixed_scale_y, c.fixed_scale_y);
  }
}

TEST(PixelScale, ReadsDenominatorsAsUnsigned) {
  // Above the signed 32-bit range: read as signed it would turn the scale negative.
  const PixelScale scale(PixelGrid{{1, 1}, {1, 0x80000000u}, {1, 1}});
  // The denominator is 2 to the power 31, so this quotient is exact too.
  EXPECT_EQ(scale.scale_y, 1.0 / 2147483648.0);
}

}  // namespace
