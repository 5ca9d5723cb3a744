#include "core/render_geometry.h"

#include <gtest/gtest.h>

#include "support/std_in_data.h"

namespace {

PF_EffectWorld WorldOf(A_long width, A_long height, A_long origin_x = 0, A_long origin_y = 0) {
  PF_EffectWorld world{};
  world.width = width;
  world.height = height;
  world.origin_x = origin_x;
  world.origin_y = origin_y;
  return world;
}

struct GeometryCase {
  const char* what;
  bool smart;
  A_long layer_width;
  A_long layer_height;
  PF_RationalScale downsample;
  PF_RationalScale pixel_aspect_ratio;
  PF_EffectWorld input;
  PF_EffectWorld output;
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
    testing_support::StdInData in;
    in.in_data.width = c.layer_width;
    in.in_data.height = c.layer_height;
    in.in_data.downsample_x = c.downsample;
    in.in_data.downsample_y = c.downsample;
    in.in_data.pixel_aspect_ratio = c.pixel_aspect_ratio;
    const PixelScale scale(in.in_data);
    const RenderGeometry geometry(in.get(), scale, &c.input, &c.output, c.smart);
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
  testing_support::StdInData in;
  // Origins this far from zero lose digits when scaled one by one; their difference does not.
  in.in_data.downsample_x = {3, 1};
  const PixelScale scale(in.in_data);
  const PF_EffectWorld input = WorldOf(10, 10, 1000000);
  const PF_EffectWorld output = WorldOf(10, 10, 1000001);
  const RenderGeometry geometry(in.get(), scale, &input, &output, true);
  EXPECT_EQ(geometry.pixel_offset_x, 1.0 / 3.0);
}

TEST(RenderGeometry, DiagonalComesFromTheHostsSquareRoot) {
  testing_support::StdInData in;
  in.in_data.width = 640;
  in.in_data.height = 480;
  const PixelScale scale(in.in_data);
  const PF_EffectWorld input = WorldOf(640, 480);
  EXPECT_EQ(RenderGeometry(in.get(), scale, &input, &input, false).diagonal, 800.0);

  in.utils.ansi.sqrt = [](double v) { return v + 0.25; };
  in.in_data.width = 3;
  in.in_data.height = 4;
  EXPECT_EQ(RenderGeometry(in.get(), scale, &input, &input, false).diagonal, 25.25);
}

}  // namespace
