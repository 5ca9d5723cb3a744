#include "core/render_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

WorldPlacement WorldOf(A_long width, A_long height, A_long origin_x = 0, A_long origin_y = 0) {
  return {width, height, origin_x, origin_y};
}

PF_FpLong Sqrt(PF_FpLong v) {
  return std::sqrt(v);
}

const HostMaths kMaths{&Sqrt, nullptr, nullptr, nullptr};

struct GeometryCase {
  const char* what;
  bool smart;
  A_long layer_width;
  A_long layer_height;
  PF_RationalScale downsample;
  PF_RationalScale pixel_aspect_ratio;
  WorldPlacement input;
  WorldPlacement output;
  double extent_width;
  double extent_height;
  double last_centre_x;
  double last_centre_y;
  double origin_offset_x;
  double origin_offset_y;
  double pixel_offset_x;
  double pixel_offset_y;
  double centre_x;
  double centre_y;
};

// The extent is the layer's own size in both paths (a 719 x 485 layer at half resolution is a
// world of 360 x 243 pixels, rounded up), sampling ends at the input world's last pixel centre,
// and only a smart render's worlds are placed by their origins: they may cover any part of the
// 640 x 480 layer. Each row is the render, then the extent, the last pixel centre, the origin
// offset, the pixel offset and the drop area's centre, each as x and y.
TEST(RenderGeometry, PlacesTheWorldsAndTheDropAreaInTheLayer) {
  // clang-format off
  const GeometryCase cases[] = {
      {"classic ignores the output's origin", false, 640, 480, {1, 1}, {1, 1}, WorldOf(640, 480), WorldOf(640, 480, 7, 9), 640, 480, 639, 479, 0, 0, 0, 0, 320, 240},
      {"classic at half resolution", false, 719, 485, {1, 2}, {1, 1}, WorldOf(360, 243), WorldOf(360, 243), 719, 485, 718, 484, 0, 0, 0, 0, 359.5, 242.5},
      {"smart at half resolution", true, 719, 485, {1, 2}, {1, 1}, WorldOf(360, 243), WorldOf(360, 243), 719, 485, 718, 484, 0, 0, 0, 0, 359.5, 242.5},
      {"smart, output origin (100, 50)", true, 640, 480, {1, 1}, {1, 1}, WorldOf(640, 480), WorldOf(300, 200, 100, 50), 640, 480, 639, 479, -100, -50, 100, 50, 220, 190},
      {"smart, both origins moved", true, 640, 480, {1, 1}, {1, 1}, WorldOf(500, 400, 30, 20), WorldOf(300, 200, 100, 50), 640, 480, 499, 399, -100, -50, 70, 30, 220, 190},
      {"smart, half resolution", true, 640, 480, {1, 2}, {1, 1}, WorldOf(250, 200, 10, 5), WorldOf(150, 100, 50, 25), 640, 480, 498, 398, -100, -50, 80, 40, 220, 190},
      {"smart, aspect 2/1", true, 640, 480, {1, 1}, {2, 1}, WorldOf(640, 480), WorldOf(300, 200, 100, 50), 1280, 480, 1278, 479, -200, -50, 200, 50, 440, 190},
  };
  // clang-format on
  for (const GeometryCase& c : cases) {
    const PixelScale scale(PixelGrid{c.downsample, c.downsample, c.pixel_aspect_ratio});
    const RenderGeometry geometry({c.layer_width, c.layer_height}, scale, c.input, c.output,
                                  c.smart, kMaths);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(geometry.smart, c.smart);
    EXPECT_EQ(geometry.extent_width, c.extent_width);
    EXPECT_EQ(geometry.extent_height, c.extent_height);
    EXPECT_EQ(geometry.last_centre_x, c.last_centre_x);
    EXPECT_EQ(geometry.last_centre_y, c.last_centre_y);
    EXPECT_EQ(geometry.origin_offset_x, c.origin_offset_x);
    EXPECT_EQ(geometry.origin_offset_y, c.origin_offset_y);
    EXPECT_EQ(geometry.pixel_offset_x, c.pixel_offset_x);
    EXPECT_EQ(geometry.pixel_offset_y, c.pixel_offset_y);
    EXPECT_EQ(geometry.centre_x, c.centre_x);
    EXPECT_EQ(geometry.centre_y, c.centre_y);
  }
}

TEST(RenderGeometry, OriginDifferenceIsTakenInIntegersBeforeScaling) {
  // Origins this far from zero lose digits when scaled one by one; their difference does not.
  const PixelScale scale(PixelGrid{{3, 1}, {1, 1}, {1, 1}});
  const RenderGeometry geometry({0, 0}, scale, WorldOf(10, 10, 1000000), WorldOf(10, 10, 1000001),
                                true, kMaths);
  EXPECT_EQ(geometry.pixel_offset_x, 1.0 / 3.0);
}

TEST(RenderGeometry, DiagonalComesFromTheHostsSquareRoot) {
  const PixelScale scale(PixelGrid{});
  const WorldPlacement input = WorldOf(640, 480);
  EXPECT_EQ(RenderGeometry({640, 480}, scale, input, input, false, kMaths).diagonal, 800.0);

  HostMaths shifted = kMaths;
  shifted.sqrt = [](double v) { return v + 0.25; };
  EXPECT_EQ(RenderGeometry({3, 4}, scale, input, input, false, shifted).diagonal, 25.25);
}

}  // namespace
