/*
 * Makes a host layer from an image of doubles. ToLayerWorld creates a world of the image's size in
 * the format for the requested depth, then Fill visits every pixel and writes its four channels
 * through the converter picked for that depth.
 */
#include "renderer/rgba_image.h"

#include <algorithm>
#include <cmath>

namespace plinket {

namespace {

// Clamping comes before rounding, so the cast stays within the channel's range: with maximum 255,
// 0.5 becomes lround(127.5) = 128 and 1.7 becomes 255.
template <typename Channel>
Channel ToInteger(double value, double maximum) {
  // NaN counts as 0, like the effect's own conversion.
  const double clamped = value > 0 ? std::min(value, 1.0) : 0.0;
  return static_cast<Channel>(std::lround(clamped * maximum));
}

// Pixel has to be the struct that belongs to the world's format, so each case of ToLayerWorld
// pairs the two.
template <typename Pixel, typename Convert>
void Fill(const RgbaImage& image, simhost::World& world, Convert convert) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double* source = image.Pixel(x, y);
      Pixel& pixel = world.At<Pixel>(x, y);
      pixel.red = convert(source[0]);
      pixel.green = convert(source[1]);
      pixel.blue = convert(source[2]);
      pixel.alpha = convert(source[3]);
    }
  }
}

}  // namespace

simhost::World ToLayerWorld(const RgbaImage& image, PixelDepth depth) {
  simhost::World world(image.width, image.height, PixelFormatOf(depth), false);
  switch (depth) {
    case PixelDepth::k8:
      Fill<PF_Pixel8>(image, world, [](double v) { return ToInteger<A_u_char>(v, 255.0); });
      break;
    case PixelDepth::k16:
      Fill<PF_Pixel16>(image, world,
                       [](double v) { return ToInteger<A_u_short>(v, PF_MAX_CHAN16); });
      break;
    case PixelDepth::kFloat:
      Fill<PF_PixelFloat>(image, world, [](double v) { return static_cast<float>(v); });
      break;
  }
  return world;
}

}  // namespace plinket
