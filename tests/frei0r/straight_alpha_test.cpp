// Straight and premultiplied alpha between frei0r frames and host worlds, as worked numbers.
#include "frei0r/straight_alpha.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace plinket_frei0r {
namespace {

TEST(Frei0rStraightAlpha, ColoursArePremultipliedAndBackRoundingToNearest) {
  // Bytes R, G, B, A of four pixels.
  const unsigned char bytes[] = {200, 100, 51, 128, 255, 255, 255, 0,
                                 10,  20,  30, 255, 1,   128, 255, 1};
  std::uint32_t frame[4];
  std::memcpy(frame, bytes, sizeof bytes);
  const simhost::World world = PremultipliedWorld(frame, 2, 2);
  const PF_Pixel8 half = world.At<PF_Pixel8>(0, 0);
  // 200 x 128 / 255 = 100.4, 100 x 128 / 255 = 50.2, 51 x 128 / 255 = 25.6.
  EXPECT_EQ(half.alpha, 128);
  EXPECT_EQ(half.red, 100);
  EXPECT_EQ(half.green, 50);
  EXPECT_EQ(half.blue, 26);
  EXPECT_EQ(world.At<PF_Pixel8>(1, 0).red, 0);
  EXPECT_EQ(world.At<PF_Pixel8>(0, 1).blue, 30);
  EXPECT_EQ(world.At<PF_Pixel8>(1, 1).blue, 1);

  std::uint32_t out[4];
  WriteStraight(world, out);
  unsigned char back[16];
  std::memcpy(back, out, sizeof back);
  // 100 x 255 / 128 = 199.2, 50 x 255 / 128 = 99.6, 26 x 255 / 128 = 51.8.
  EXPECT_EQ(back[0], 199);
  EXPECT_EQ(back[1], 100);
  EXPECT_EQ(back[2], 52);
  EXPECT_EQ(back[3], 128);
  // Transparent comes out black; opaque unchanged; alpha 1 keeps only what it can.
  EXPECT_EQ(back[4], 0);
  EXPECT_EQ(back[7], 0);
  EXPECT_EQ(back[8], 10);
  EXPECT_EQ(back[10], 30);
  EXPECT_EQ(back[14], 255);
  EXPECT_EQ(back[12], 0);
}

// A frame of many rows, converted in bands on the host's threads both ways, opaque runs by whole
// words: every pixel as the rule of one pixel gives it, each colour and alpha meeting every
// value.
TEST(Frei0rStraightAlpha, AFrameOfManyBandsGivesEveryPixelItsOwnValues) {
  constexpr int kWidth = 37;
  constexpr int kHeight = 301;
  std::vector<std::uint32_t> frame(kWidth * kHeight);
  auto* bytes = reinterpret_cast<unsigned char*>(frame.data());
  for (int i = 0; i < kWidth * kHeight; ++i) {
    bytes[4 * i] = static_cast<unsigned char>(i);
    bytes[4 * i + 1] = static_cast<unsigned char>(i * 7);
    bytes[4 * i + 2] = static_cast<unsigned char>(255 - i);
    // Every alpha in the first third; opaque runs broken now and then in the second; opaque
    // in the last, whose rows go by runs of whole words.
    const int third = i / (kWidth * kHeight / 3);
    const int alpha = third == 0 ? i / 3 : third == 1 && i % 13 == 0 ? i % 255 : 255;
    bytes[4 * i + 3] = static_cast<unsigned char>(alpha);
  }
  const simhost::World world = PremultipliedWorld(frame.data(), kWidth, kHeight);
  std::vector<std::uint32_t> out(frame.size());
  WriteStraight(world, out.data());
  for (int i = 0; i < kWidth * kHeight; ++i) {
    std::uint32_t one = frame[static_cast<std::size_t>(i)];
    const simhost::World pixel = PremultipliedWorld(&one, 1, 1);
    std::uint32_t back = 0;
    WriteStraight(pixel, &back);
    ASSERT_EQ(std::memcmp(&world.At<PF_Pixel8>(i % kWidth, i / kWidth), &pixel.At<PF_Pixel8>(0, 0),
                          sizeof(PF_Pixel8)),
              0)
        << "pixel " << i;
    ASSERT_EQ(out[static_cast<std::size_t>(i)], back) << "pixel " << i;
  }
}

}  // namespace
}  // namespace plinket_frei0r
