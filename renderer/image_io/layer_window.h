// Which window of an image is the layer the effect renders. A compositor's plate is its display
// window (the format: 1920 x 1080, say), and its data window (the pixels the file holds) may lie
// anywhere in it, smaller, shifted or reaching past it; the layer is the display window, the
// data window placed in it and transparent black around it, so that control positions, scene
// lights and --region are in the format's pixels whatever the file holds. The data window
// itself can be the layer instead, as it was before display windows were taken into account.
// Coordinates are the file's pixels; a layer's pixel 0,0 is its window's top-left corner.
#pragma once

#include <OpenImageIO/imageio.h>

namespace plinket {

enum class LayerWindowChoice { kDisplay, kData };

struct LayerWindow {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const LayerWindow&) const = default;
};

LayerWindow LayerWindowOf(const OIIO::ImageSpec& header, LayerWindowChoice choice);

// Where the data window's pixels lie in the layer: the rectangle both cover, as a corner in the
// layer and one in the data window, and its size (0 x 0 when they do not meet).
struct DataInLayer {
  int layer_x = 0;
  int layer_y = 0;
  int data_x = 0;
  int data_y = 0;
  int width = 0;
  int height = 0;

  // Whether the data window fills the layer exactly, as in any file without windows of its own.
  bool Whole(const LayerWindow& layer, const OIIO::ImageSpec& header) const;
};

DataInLayer PlaceData(const OIIO::ImageSpec& header, const LayerWindow& layer);

}  // namespace plinket
