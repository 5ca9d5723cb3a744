// The pixel aspect ratio a file states, as the host's ratio: the fraction it was written from.
#include "renderer/image_io/file_pixel_aspect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plinket {
namespace {

TEST(FilePixelAspect, IsTheSimplestFractionOfTheFilesFloat) {
  const struct {
    float value;
    A_long num;
    A_u_long den;
  } kCases[] = {
      {1.0f, 1, 1},         {2.0f, 2, 1},         {0.5f, 1, 2},     {10.0f / 11, 10, 11},
      {59.0f / 54, 59, 54}, {40.0f / 33, 40, 33}, {4.0f / 3, 4, 3}, {0.9f, 9, 10},
      {1.5f, 3, 2},         {1.2121212f, 40, 33}, {0.1f, 1, 10},    {10.0f, 10, 1},
  };
  for (const auto& c : kCases) {
    OIIO::ImageSpec header(4, 4, 3, OIIO::TypeDesc::HALF);
    header.attribute("PixelAspectRatio", c.value);
    const std::optional<PF_RationalScale> ratio = FilePixelAspect(header);
    ASSERT_TRUE(ratio.has_value()) << c.value;
    EXPECT_EQ(ratio->num, c.num) << c.value;
    EXPECT_EQ(ratio->den, c.den) << c.value;
    // Compared exactly, with no tolerance: the fraction must turn back into the very float the
    // file held.
    EXPECT_EQ(PixelAspectValue(*ratio), c.value);
  }
}

// Covers a missing attribute, then values that are no usable ratio. NaN needs its own case because
// it compares false with everything, so a plain test for value <= 0 would let it through.
TEST(FilePixelAspect, IsNoneWhereTheFileStatesNoPositiveNumber) {
  EXPECT_FALSE(FilePixelAspect(OIIO::ImageSpec(4, 4, 3, OIIO::TypeDesc::UINT8)));
  for (const float value : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()}) {
    OIIO::ImageSpec header(4, 4, 3, OIIO::TypeDesc::HALF);
    header.attribute("PixelAspectRatio", value);
    EXPECT_FALSE(FilePixelAspect(header)) << value;
  }
}

}  // namespace
}  // namespace plinket
