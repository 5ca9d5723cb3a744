/*
 * Turns an image file's pixels, whatever type and channel order they are stored in, into a host
 * layer of the asked depth. The work goes row by row through doubles: a row is decoded whole, its
 * channels are picked out into RGBA, the colour processor runs on it when there is one, and only
 * then is it brought to the layer's own type. Two row buffers serve the whole image.
 */
#include "renderer/image_to_layer.h"

#include <algorithm>
#include <cmath>

#include "renderer/straight_colour.h"

namespace plinket {

namespace {

template <typename Channel>
Channel ToInteger(double value, double maximum) {
  // NaN counts as 0, like the effect's own conversion.
  const double clamped = value > 0 ? std::min(value, 1.0) : 0.0;
  // lround takes halves away from zero: 0.5 with a maximum of 255 is 127.5 and becomes 128.
  return static_cast<Channel>(std::lround(clamped * maximum));
}

template <typename Pixel, typename Convert>
void FillRow(const double* rgba, int width, Pixel* row, Convert convert) {
  for (int x = 0; x < width; ++x, rgba += 4) {
    row[x].red = convert(rgba[0]);
    row[x].green = convert(rgba[1]);
    row[x].blue = convert(rgba[2]);
    row[x].alpha = convert(rgba[3]);
  }
}

}  // namespace

simhost::World ToLayerWorld(const ImageFile& image, PixelDepth depth,
                            const OIIO::ColorProcessor* to_working) {
  const int width = image.width();
  const int channels = image.header.nchannels;
  const ChannelLayout& layout = image.channels;
  simhost::World world(width, image.height(), PixelFormatOf(depth), false);
  std::vector<double> file_row(static_cast<std::size_t>(width) * channels);
  std::vector<double> rgba(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < image.height(); ++y) {
    OIIO::convert_pixel_values(image.header.format, image.Row(y), OIIO::TypeDesc::DOUBLE,
                               file_row.data(), width * channels);
    for (int x = 0; x < width; ++x) {
      const double* source = &file_row[static_cast<std::size_t>(x) * channels];
      double* target = &rgba[static_cast<std::size_t>(x) * 4];
      for (int c = 0; c < 3; ++c) {
        target[c] = source[layout.colour[c]];
      }
      // A negative index stands for a file without alpha, whose layer is then opaque.
      target[3] = layout.alpha >= 0 ? source[layout.alpha] : 1.0;
    }
    if (to_working != nullptr) {
      ConvertStraightColour(*to_working, rgba.data(), width);
    }
    switch (depth) {
      case PixelDepth::k8:
        FillRow(rgba.data(), width, &world.At<PF_Pixel8>(0, y),
                [](double v) { return ToInteger<A_u_char>(v, 255.0); });
        break;
      case PixelDepth::k16:
        FillRow(rgba.data(), width, &world.At<PF_Pixel16>(0, y),
                [](double v) { return ToInteger<A_u_short>(v, PF_MAX_CHAN16); });
        break;
      // Float keeps what the integer depths clamp: values below 0 or above 1 go through as they
      // are.
      case PixelDepth::kFloat:
        FillRow(rgba.data(), width, &world.At<PF_PixelFloat>(0, y),
                [](double v) { return static_cast<float>(v); });
        break;
    }
  }
  return world;
}

}  // namespace plinket
