// A pixel converted between the host's depths: the worked values of the rounding between the
// integer depths, of the division into float, and of the clamping back from float.
#include "simhost/pixels/convert_pixel.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using simhost::ConvertPixel;

TEST(ConvertPixelTest, ChannelsConvertBetweenDepthsRoundedAndClamped) {
  EXPECT_EQ(ConvertPixel<PF_Pixel16>(PF_Pixel8{255, 128, 1, 0}).alpha, 32768);
  EXPECT_EQ(ConvertPixel<PF_Pixel16>(PF_Pixel8{255, 128, 1, 0}).red, 16448);
  EXPECT_EQ(ConvertPixel<PF_Pixel16>(PF_Pixel8{255, 128, 1, 0}).green, 129);
  EXPECT_EQ(ConvertPixel<PF_Pixel8>(PF_Pixel16{32768, 16384, 64, 0}).alpha, 255);
  EXPECT_EQ(ConvertPixel<PF_Pixel8>(PF_Pixel16{32768, 16384, 64, 0}).red, 128);
  EXPECT_EQ(ConvertPixel<PF_Pixel8>(PF_Pixel16{32768, 16384, 64, 0}).green, 0);
  EXPECT_EQ(ConvertPixel<PF_PixelFloat>(PF_Pixel8{255, 51, 0, 0}).alpha, 1.0f);
  EXPECT_EQ(ConvertPixel<PF_PixelFloat>(PF_Pixel8{255, 51, 0, 0}).red, 51.0f / 255.0f);
  EXPECT_EQ(ConvertPixel<PF_PixelFloat>(PF_Pixel16{16384, 0, 0, 0}).alpha, 0.5f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const PF_Pixel8 down = ConvertPixel<PF_Pixel8>(PF_PixelFloat{1.5f, -0.2f, nan, 0.5f});
  EXPECT_EQ(down.alpha, 255);
  EXPECT_EQ(down.red, 0);
  EXPECT_EQ(down.green, 0);
  EXPECT_EQ(down.blue, 128);
  EXPECT_EQ(ConvertPixel<PF_Pixel16>(PF_PixelFloat{0.5f, 2.0f, 0, 0}).alpha, 16384);
  EXPECT_EQ(ConvertPixel<PF_Pixel16>(PF_PixelFloat{0.5f, 2.0f, 0, 0}).red, 32768);
}

}  // namespace
