// An image as read from a file or drawn by the test card, before it becomes a layer: rows of
// red, green, blue, alpha doubles, colour premultiplied by alpha as the host's layers hold it,
// 0..1 for full range (float images may exceed it). Integer files arrive scaled to 0..1 in
// double precision, so the rounding into a layer's channels is exact.
#pragma once

#include <vector>

#include "renderer/pixel_depth.h"
#include "simhost/world.h"

namespace plinket {

struct RgbaImage {
  int width = 0;
  int height = 0;
  // The depth the image came in at: 8 for 8-bit files, 16 for 16-bit, float for half/float.
  PixelDepth native_depth = PixelDepth::k8;
  std::vector<double> rgba;

  double* Pixel(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const double* Pixel(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  }
};

// The layer world at depth: 8 bits round(v * 255) and 16 bits round(v * 32768), both clamped to
// 0..1 first; float as it is.
simhost::World ToLayerWorld(const RgbaImage& image, PixelDepth depth);

}  // namespace plinket
