// Which window is the layer, and where the data window's pixels lie in it: inside, reaching past
// it on every side (overscan), and beside it.
#include "renderer/image_io/layer_window.h"

#include <gtest/gtest.h>

namespace plinket {
namespace {

// Checks, on headers without pixels, which rectangle becomes the layer and how the data window is
// cut to it. Plate varies the data window inside a fixed 400 x 300 display window. PlaceData gives
// the shared rectangle as one size with two origins, in the layer and in the data.
OIIO::ImageSpec Plate(int x, int y, int width, int height) {
  OIIO::ImageSpec header(width, height, 4, OIIO::TypeDesc::HALF);
  header.x = x;
  header.y = y;
  header.full_x = 0;
  header.full_y = 0;
  header.full_width = 400;
  header.full_height = 300;
  return header;
}

TEST(LayerWindow, IsTheDisplayWindowOrTheDataWindow) {
  const OIIO::ImageSpec plate = Plate(200, 150, 200, 150);
  EXPECT_EQ(LayerWindowOf(plate, LayerWindowChoice::kDisplay), (LayerWindow{0, 0, 400, 300}));
  EXPECT_EQ(LayerWindowOf(plate, LayerWindowChoice::kData), (LayerWindow{200, 150, 200, 150}));
}

// Overscan starting at -10,-5 puts data pixel 10,5 at layer 0,0. Data at column 350 keeps 400 -
// 350 = 50 of its 100 columns. Data at column 400 starts just past the last one, 399, and gives
// all zeros.
TEST(LayerWindow, TheDataWindowIsPlacedWhereItLiesAndCutToTheLayer) {
  const LayerWindow display{0, 0, 400, 300};
  const struct {
    const char* name;
    OIIO::ImageSpec header;
    // layer_x, layer_y, data_x, data_y, width, height
    int placed[6];
    bool whole;
  } kCases[] = {
      {"inside", Plate(200, 150, 200, 150), {200, 150, 0, 0, 200, 150}, false},
      {"the same", Plate(0, 0, 400, 300), {0, 0, 0, 0, 400, 300}, true},
      {"overscan", Plate(-10, -5, 420, 310), {0, 0, 10, 5, 400, 300}, false},
      {"across the right edge", Plate(350, 0, 100, 300), {350, 0, 0, 0, 50, 300}, false},
      {"beside it", Plate(400, 0, 10, 10), {0, 0, 0, 0, 0, 0}, false},
  };
  for (const auto& c : kCases) {
    const DataInLayer placed = PlaceData(c.header, display);
    const int got[6] = {placed.layer_x, placed.layer_y, placed.data_x,
                        placed.data_y,  placed.width,   placed.height};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(got[i], c.placed[i]) << c.name << ", value " << i;
    }
    // Whole needs the two windows to coincide: overscan fills the layer, yet is not whole.
    EXPECT_EQ(placed.Whole(display, c.header), c.whole) << c.name;
  }
}

}  // namespace
}  // namespace plinket
