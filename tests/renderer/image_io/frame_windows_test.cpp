// Where a frame lies in its file: a plate whose data window (8 x 6 at 4,3) is smaller than its
// display window (16 x 12) comes back with that data window where the render left the rest
// transparent, grown to hold what the render carried past it, at full and at half resolution;
// a region and formats without windows keep the whole frame.
#include "renderer/image_io/frame_windows.h"

#include <gtest/gtest.h>

namespace plinket {
namespace {

ImageFile Plate() {
  ImageFile image;
  image.header = OIIO::ImageSpec(8, 6, 4, OIIO::TypeDesc::HALF);
  image.header.x = 4;
  image.header.y = 3;
  image.header.full_x = image.header.full_y = 0;
  image.header.full_width = 16;
  image.header.full_height = 12;
  return image;
}

// A rendered layer of the plate at 1/factor: opaque where the data window lies (as the host
// took its pixels), transparent elsewhere but for the pixels given.
simhost::World Rendered(int factor, std::initializer_list<std::pair<int, int>> spilled = {}) {
  const int width = 16 / factor;
  const int height = 12 / factor;
  simhost::World world(width, height, PF_PixelFormat_ARGB32);
  world.ForEach<PF_Pixel8>([&](int x, int y, PF_Pixel8& pixel) {
    const int full_x = x * factor + factor / 2;
    const int full_y = y * factor + factor / 2;
    const bool data = full_x >= 4 && full_x < 12 && full_y >= 3 && full_y < 9;
    pixel = data ? PF_Pixel8{255, 10, 20, 30} : PF_Pixel8{0, 0, 0, 0};
  });
  for (const auto& [x, y] : spilled) {
    world.At<PF_Pixel8>(x, y) = PF_Pixel8{0, 1, 0, 0};  // colour without alpha counts too
  }
  return world;
}

TEST(FrameWindows, APlateKeepsItsDataWindowGrownToWhatTheRenderWrote) {
  const ImageFile plate = Plate();
  FrameSource source;
  source.image = &plate;
  source.layer = LayerWindowOf(plate.header, LayerWindowChoice::kDisplay);
  const struct {
    const char* name;
    int factor;
    simhost::World world;
    bool keeps_display_window;
    bool whole_layer;
    // crop x, y, width, height; file x, y; display width, height
    int expected[8];
  } kCases[] = {
      {"as it was", 1, Rendered(1), true, true, {4, 3, 8, 6, 4, 3, 16, 12}},
      {"spilled", 1, Rendered(1, {{2, 8}, {13, 1}}), true, true, {2, 1, 12, 8, 2, 1, 16, 12}},
      // Full pixels 1, 3, 5, .. under the reduced ones: columns 2..5 (5 to 11) and rows 1..3
      // (3 to 7) hold the data.
      {"at half", 2, Rendered(2), true, true, {2, 1, 4, 3, 2, 1, 8, 6}},
      {"a format without windows", 1, Rendered(1), false, true, {0, 0, 16, 12, 0, 0, 16, 12}},
      {"a region", 1, Rendered(1), true, false, {0, 0, 16, 12, 0, 0, 16, 12}},
      {"nothing rendered",
       1,
       simhost::World(16, 12, PF_PixelFormat_ARGB32),
       true,
       true,
       {4, 3, 8, 6, 4, 3, 16, 12}},
  };
  for (const auto& c : kCases) {
    source.downsample = c.factor;
    source.whole_layer = c.whole_layer;
    const FrameWindows w = WindowsFor(c.world, source, c.keeps_display_window);
    const int got[8] = {w.crop_x, w.crop_y, w.crop_width, w.crop_height,
                        w.x,      w.y,      w.full_width, w.full_height};
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(got[i], c.expected[i]) << c.name << ", value " << i;
    }
  }
}

TEST(FrameWindows, ARegionLiesAtItsPlaceInTheDisplayWindow) {
  ImageFile plate = Plate();
  plate.header.full_x = -2;  // a display window of its own origin
  FrameSource source;
  source.image = &plate;
  source.layer = LayerWindowOf(plate.header, LayerWindowChoice::kDisplay);
  source.whole_layer = false;
  source.offset_x = 5;
  source.offset_y = 1;
  const FrameWindows w = WindowsFor(simhost::World(3, 2, PF_PixelFormat_ARGB32), source, true);
  EXPECT_EQ(w.x, 3);
  EXPECT_EQ(w.y, 1);
  EXPECT_EQ(w.full_x, -2);
  EXPECT_EQ(w.crop_width, 3);
}

}  // namespace
}  // namespace plinket
