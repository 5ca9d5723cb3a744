// A small world of one depth for host-side unit tests, its rows padded past its width so a
// pitch error reads the wrong pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hostapi/pf_world.h"

namespace testing_support {

template <typename Pixel>
struct PaddedWorld {
  std::vector<std::uint8_t> bytes;
  PF_EffectWorld world{};

  PaddedWorld(int width, int height) {
    world.width = width;
    world.height = height;
    world.rowbytes = static_cast<A_long>((width + 3) * sizeof(Pixel));
    bytes.assign(static_cast<size_t>(world.rowbytes * height), 0);
    world.data = reinterpret_cast<PF_PixelPtr>(bytes.data());
  }
  Pixel& At(int x, int y) { return reinterpret_cast<Pixel*>(bytes.data() + y * world.rowbytes)[x]; }
  // red = x + 10 * y, green = x, blue = y, alpha = 100: a sample names where it was taken.
  void EncodeCoordinates() {
    for (int y = 0; y < world.height; ++y) {
      for (int x = 0; x < world.width; ++x) {
        Pixel& p = At(x, y);
        p.alpha = 100;
        p.red = static_cast<decltype(p.red)>(x + 10 * y);
        p.green = static_cast<decltype(p.green)>(x);
        p.blue = static_cast<decltype(p.blue)>(y);
      }
    }
  }
  void Fill(Pixel value) {
    for (int y = 0; y < world.height; ++y) {
      for (int x = 0; x < world.width; ++x) {
        At(x, y) = value;
      }
    }
  }
};

}  // namespace testing_support
