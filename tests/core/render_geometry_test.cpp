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

TEST(RenderGeometry, ClassicRenderCentresTheDropAreaOnTheLayer) {
  testing_support::StdInData in;
  in.in_data.width = 640;
  in.in_data.height = 480;
  const PixelScale scale(in.in_data);
  const PF_EffectWorld input = WorldOf(640, 480);
  const PF_EffectWorld output = WorldOf(640, 480, 7, 9);
  const RenderGeometry geometry(in.get(), scale, &input, &output, false);

  EXPECT_FALSE(geometry.smart);
  EXPECT_EQ(geometry.last_centre_x, 639.0);
  EXPECT_EQ(geometry.last_centre_y, 479.0);
  EXPECT_EQ(geometry.extent_width, 640.0);
  EXPECT_EQ(geometry.extent_height, 480.0);
  EXPECT_EQ(geometry.centre_x, 320.0);
  EXPECT_EQ(geometry.centre_y, 240.0);
  EXPECT_EQ(geometry.diagonal, 800.0);
  EXPECT_EQ(geometry.origin_offset_x, 0.0);
  EXPECT_EQ(geometry.origin_offset_y, 0.0);
  EXPECT_EQ(geometry.pixel_offset_x, 0.0);
  EXPECT_EQ(geometry.pixel_offset_y, 0.0);
}

// A 719 x 485 layer at half resolution is a world of 360 x 243 pixels, rounded up. The extent
// is the layer's own size in both paths, and sampling ends at the world's last pixel centre,
// 359 and 242 half-resolution pixels from its first.
TEST(RenderGeometry, ReducedResolutionTakesTheLayersSizeAndTheWorldsLastPixelCentre) {
  for (bool smart : {false, true}) {
    SCOPED_TRACE(smart ? "smart" : "classic");
    testing_support::StdInData in;
    in.in_data.width = 719;
    in.in_data.height = 485;
    in.in_data.downsample_x = {1, 2};
    in.in_data.downsample_y = {1, 2};
    const PixelScale scale(in.in_data);
    const PF_EffectWorld input = WorldOf(360, 243);
    const RenderGeometry geometry(in.get(), scale, &input, &input, smart);

    EXPECT_EQ(geometry.extent_width, 719.0);
    EXPECT_EQ(geometry.extent_height, 485.0);
    EXPECT_EQ(geometry.centre_x, 359.5);
    EXPECT_EQ(geometry.centre_y, 242.5);
    EXPECT_EQ(geometry.last_centre_x, 718.0);
    EXPECT_EQ(geometry.last_centre_y, 484.0);
  }
}

struct SmartCase {
  const char* name;
  PF_RationalScale downsample;
  PF_RationalScale pixel_aspect_ratio;
  PF_EffectWorld input;
  PF_EffectWorld output;
  double extent_width;
  double origin_offset_x;
  double origin_offset_y;
  double pixel_offset_x;
  double pixel_offset_y;
  double centre_x;
  double centre_y;
};

TEST(RenderGeometry, SmartRenderPlacesTheRequestedRectangleInTheLayer) {
  // The layer is 640 x 480 whatever part of it the worlds cover.
  const SmartCase cases[] = {
      {"output origin (100, 50)",
       {1, 1},
       {1, 1},
       WorldOf(640, 480),
       WorldOf(300, 200, 100, 50),
       640.0,
       -100.0,
       -50.0,
       100.0,
       50.0,
       220.0,
       190.0},
      {"both origins moved",
       {1, 1},
       {1, 1},
       WorldOf(500, 400, 30, 20),
       WorldOf(300, 200, 100, 50),
       640.0,
       -100.0,
       -50.0,
       70.0,
       30.0,
       220.0,
       190.0},
      {"half resolution",
       {1, 2},
       {1, 1},
       WorldOf(250, 200, 10, 5),
       WorldOf(150, 100, 50, 25),
       640.0,
       -100.0,
       -50.0,
       80.0,
       40.0,
       220.0,
       190.0},
      {"aspect 2/1",
       {1, 1},
       {2, 1},
       WorldOf(640, 480),
       WorldOf(300, 200, 100, 50),
       1280.0,
       -200.0,
       -50.0,
       200.0,
       50.0,
       440.0,
       190.0},
  };
  for (const SmartCase& c : cases) {
    testing_support::StdInData in;
    in.in_data.width = 640;
    in.in_data.height = 480;
    in.in_data.downsample_x = c.downsample;
    in.in_data.downsample_y = c.downsample;
    in.in_data.pixel_aspect_ratio = c.pixel_aspect_ratio;
    const PixelScale scale(in.in_data);
    const RenderGeometry geometry(in.get(), scale, &c.input, &c.output, true);
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(geometry.smart);
    EXPECT_EQ(geometry.extent_width, c.extent_width);
    EXPECT_EQ(geometry.extent_height, 480.0);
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
  in.utils.ansi.sqrt = [](double v) { return v + 0.25; };
  in.in_data.width = 3;
  in.in_data.height = 4;
  const PixelScale scale(in.in_data);
  const PF_EffectWorld input = WorldOf(3, 4);
  const RenderGeometry geometry(in.get(), scale, &input, &input, false);
  EXPECT_EQ(geometry.diagonal, 25.25);
}

}  // namespace
