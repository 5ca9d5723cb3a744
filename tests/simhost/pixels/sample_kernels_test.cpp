#include "simhost/pixels/sample_kernels.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/padded_world.h"

namespace {

using testing_support::PaddedWorld;

PF_Fixed Fix(double v) {
  return static_cast<PF_Fixed>(v * 65536.0);
}

struct Argb {
  float alpha, red, green, blue;
};

template <typename Pixel>
Argb Channels(const Pixel& p) {
  return {static_cast<float>(p.alpha), static_cast<float>(p.red), static_cast<float>(p.green),
          static_cast<float>(p.blue)};
}

void ExpectArgb(const Argb& got, const Argb& want, const char* what) {
  EXPECT_EQ(got.alpha, want.alpha) << what;
  EXPECT_EQ(got.red, want.red) << what;
  EXPECT_EQ(got.green, want.green) << what;
  EXPECT_EQ(got.blue, want.blue) << what;
}

template <typename Pixel>
class SampleKernels : public ::testing::Test {};
using Depths = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(SampleKernels, Depths);

TYPED_TEST(SampleKernels, PixelCentresReturnThePixelItself) {
  PaddedWorld<TypeParam> w(7, 5);
  w.EncodeCoordinates();
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      const Argb want{100, static_cast<float>(x + 10 * y), static_cast<float>(x),
                      static_cast<float>(y)};
      const PF_Fixed fx = x << 16, fy = y << 16;
      ExpectArgb(Channels(simhost::SampleNearest<TypeParam>(w.world, fx, fy)), want, "nearest");
      ExpectArgb(Channels(simhost::SampleSubpixel<TypeParam>(w.world, fx, fy)), want, "subpixel");
      // A half-pixel radius is exactly the pixel's own square.
      ExpectArgb(Channels(simhost::SampleArea<TypeParam>(w.world, fx, fy, 32768, 32768)), want,
                 "area");
    }
  }
}

TYPED_TEST(SampleKernels, OutsideTheWorldIsTransparentBlack) {
  PaddedWorld<TypeParam> w(4, 3);
  w.EncodeCoordinates();
  const Argb black{0, 0, 0, 0};
  const PF_Fixed positions[][2] = {{Fix(-2), 0},
                                   {Fix(4), Fix(1)},
                                   {Fix(1), Fix(-1)},
                                   {Fix(1), Fix(3)},
                                   {Fix(-30000), Fix(30000)}};
  for (const auto& pos : positions) {
    ExpectArgb(Channels(simhost::SampleNearest<TypeParam>(w.world, pos[0], pos[1])), black, "nn");
    ExpectArgb(Channels(simhost::SampleSubpixel<TypeParam>(w.world, pos[0], pos[1])), black,
               "subpixel");
    ExpectArgb(Channels(simhost::SampleArea<TypeParam>(w.world, pos[0], pos[1], 32768, 32768)),
               black, "area");
  }
}

TEST(SampleKernels, SubpixelBlendsTheFourNeighboursByTheLowBits) {
  PaddedWorld<PF_PixelFloat> w(6, 6);
  w.EncodeCoordinates();
  // A blend of a field linear in x and y lands exactly on the field's value at the position, so
  // a swapped fraction or a wrong neighbour shows as a wrong coordinate.
  const PF_PixelFloat p = simhost::SampleSubpixel<PF_PixelFloat>(w.world, Fix(2.25), Fix(3.5));
  ExpectArgb(Channels(p), {100, 37.25f, 2.25f, 3.5f}, "linear field");

  PaddedWorld<PF_PixelFloat> impulse(6, 6);
  impulse.At(2, 2) = {200, 200, 200, 200};
  struct Case {
    double x, y;
    float value;
  };
  const Case cases[] = {{2.25, 2.5, 75}, {1.75, 2, 150}, {2, 1.25, 50},
                        {1.5, 1.5, 50},  {3, 2, 0},      {2.9375, 2, 12.5f}};
  for (const auto& c : cases) {
    EXPECT_EQ(simhost::SampleSubpixel<PF_PixelFloat>(impulse.world, Fix(c.x), Fix(c.y)).red,
              c.value)
        << c.x << ", " << c.y;
  }
}

TEST(SampleKernels, SubpixelLeftOfTheFirstColumnBlendsWithBlack) {
  PaddedWorld<PF_PixelFloat> w(3, 3);
  w.Fill({1, 1, 1, 1});
  const PF_PixelFloat p = simhost::SampleSubpixel<PF_PixelFloat>(w.world, Fix(-0.25), Fix(2));
  ExpectArgb(Channels(p), {0.75f, 0.75f, 0.75f, 0.75f}, "quarter outside");
}

TEST(SampleKernels, AreaWeighsEachPixelByItsShareOfTheBox) {
  PaddedWorld<PF_PixelFloat> impulse(6, 6);
  impulse.At(2, 2) = {240, 240, 240, 240};
  struct Case {
    double x, y, x_radius, y_radius;
    float value;
  };
  const Case cases[] = {
      {2, 2, 1, 1, 60},           // box 2 x 2, the pixel covers a quarter of it
      {2.25, 2, 0.75, 0.5, 160},  // box [1.5, 3] x [1.5, 2.5]: two thirds
      {3.25, 2, 0.75, 0.5, 0},    // box [2.5, 4]: misses the pixel
      {2.75, 2, 0.75, 0.5, 80},   // box [2, 3.5]: half the pixel, a third of the box's width
      {2, 2, 1.5, 1.5, 240 / 9.0f},
      {2, 2, 0, 0, 240},      // zero radii: a point sample
      {2.4, 2, 0, 0.5, 240},  // zero width: the pixel whose square holds the point
      {2.6, 2, 0, 0.5, 0},
  };
  for (const auto& c : cases) {
    const PF_PixelFloat p = simhost::SampleArea<PF_PixelFloat>(impulse.world, Fix(c.x), Fix(c.y),
                                                               Fix(c.x_radius), Fix(c.y_radius));
    EXPECT_FLOAT_EQ(p.red, c.value) << c.x << ", " << c.y << " r " << c.x_radius;
  }
}

TEST(SampleKernels, AreaOverWholePixelsIsTheirMean) {
  PaddedWorld<PF_PixelFloat> w(9, 9);
  w.EncodeCoordinates();
  // Box [3.5, 5.5] x [0.5, 5.5]: columns 4 and 5, rows 1 to 5.
  const PF_PixelFloat p =
      simhost::SampleArea<PF_PixelFloat>(w.world, Fix(4.5), Fix(3), Fix(1), Fix(2.5));
  EXPECT_FLOAT_EQ(p.green, 4.5f);
  EXPECT_FLOAT_EQ(p.blue, 3);
  EXPECT_FLOAT_EQ(p.red, 34.5f);
  EXPECT_FLOAT_EQ(p.alpha, 100);
}

TEST(SampleKernels, AreaCountsTheBoxOutsideTheWorldAsBlack) {
  PaddedWorld<PF_Pixel8> w(3, 3);
  w.Fill({255, 255, 255, 255});
  // Box [-1, 1] x [-1, 1]: 1.5 x 1.5 of its 2 x 2 lie inside, 255 * 0.5625 = 143.4375.
  const PF_Pixel8 p = simhost::SampleArea<PF_Pixel8>(w.world, 0, 0, Fix(1), Fix(1));
  ExpectArgb(Channels(p), {143, 143, 143, 143}, "corner");
}

TEST(SampleKernels, IntegerDepthsRoundToNearestAndClamp) {
  PaddedWorld<PF_Pixel8> w8(2, 1);
  w8.At(0, 0) = {0, 0, 10, 255};
  w8.At(1, 0) = {1, 3, 11, 255};
  // Halfway between: 0.5 rounds up to 1, 1.5 to 2, 10.5 to 11.
  ExpectArgb(Channels(simhost::SampleSubpixel<PF_Pixel8>(w8.world, Fix(0.5), 0)), {1, 2, 11, 255},
             "8-bit halves");
  // 3 * 0.25 = 0.75 rounds to 1, 3 * 0.125 = 0.375 to 0.
  EXPECT_EQ(simhost::SampleSubpixel<PF_Pixel8>(w8.world, Fix(0.25), 0).red, 1);
  EXPECT_EQ(simhost::SampleSubpixel<PF_Pixel8>(w8.world, Fix(0.125), 0).red, 0);

  PaddedWorld<PF_Pixel16> w16(2, 1);
  w16.At(0, 0) = {32768, 40000, 65535, 1};
  w16.At(1, 0) = {32768, 40000, 65535, 2};
  ExpectArgb(Channels(simhost::SampleSubpixel<PF_Pixel16>(w16.world, Fix(0.5), 0)),
             {32768, 32768, 32768, 2}, "16-bit clamps to 32768");

  PaddedWorld<PF_PixelFloat> wf(2, 1);
  wf.At(0, 0) = {1, -0.5f, 3, 0};
  wf.At(1, 0) = {1, 2, 5, 0};
  ExpectArgb(Channels(simhost::SampleSubpixel<PF_PixelFloat>(wf.world, Fix(0.5), 0)),
             {1, 0.75f, 4, 0}, "float unclamped");
}

// Boxes whose exact averages are halves, which round up. Each pixel's share of a box is a whole
// number of 2^-16 pixel lengths, so the averages are checked with whole numbers; the weights
// summed in doubles land a hair below such a half for these boxes and used to round them down.
template <typename Pixel>
struct HalfBox {
  const char* what;
  // Pixels (column, row, red) of a world otherwise black.
  std::vector<std::array<int, 3>> pixels;
  PF_Fixed x, y, x_radius, y_radius;
  int red;
};

template <typename Pixel>
void ExpectHalvesRoundUp(const std::vector<HalfBox<Pixel>>& boxes) {
  for (const HalfBox<Pixel>& box : boxes) {
    PaddedWorld<Pixel> w(5, 4);
    for (const auto& [column, row, red] : box.pixels) {
      w.At(column, row).red = static_cast<decltype(Pixel{}.red)>(red);
    }
    const Pixel plain =
        simhost::SampleAreaPlain<Pixel>(w.world, box.x, box.y, box.x_radius, box.y_radius);
    const Pixel sampled =
        simhost::SampleArea<Pixel>(w.world, box.x, box.y, box.x_radius, box.y_radius);
    EXPECT_EQ(static_cast<int>(plain.red), box.red) << box.what << ", plain";
    EXPECT_EQ(static_cast<int>(sampled.red), box.red) << box.what;
  }
}

TEST(SampleKernels, AreaAveragesOnAHalfRoundUp) {
  // A box of half-width 22000 / 65536 centred on the edge x = 1.5 between two pixels takes half
  // of each; one of three columns centred at x = 2 + 5000 / 65536 with half-width 40000 / 65536
  // takes 2232, 65536 and 12232 of its 80000: (2232 x 85 + 65536 x 49 + 12232 x 13) / 80000 =
  // 3560000 / 80000 = 44.5. Around the corner of four pixels it takes a quarter of each.
  // clang-format off
  ExpectHalvesRoundUp<PF_Pixel8>({
      {"(10 + 11) / 2", {{1, 1, 10}, {2, 1, 11}}, 98304, 65536, 22000, 0, 11},
      {"three columns in unequal shares", {{1, 1, 85}, {2, 1, 49}, {3, 1, 13}}, 136072, 65536, 40000, 0, 45},
  });
  ExpectHalvesRoundUp<PF_Pixel16>({
      {"(16722 + 16723) / 2", {{1, 1, 16722}, {2, 1, 16723}}, 98304, 65536, 22000, 0, 16723},
      {"(2 x 30000 + 2 x 30001) / 4", {{1, 1, 30000}, {2, 1, 30001}, {1, 2, 30000}, {2, 2, 30001}}, 98304, 98304, 22000, 22000, 30001},
  });
  // clang-format on
}

}  // namespace
