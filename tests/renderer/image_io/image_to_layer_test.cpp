// Files into layers: the colour and alpha of a large 8- or 16-bit image go into the layer
// through a table of every file value, those of a small image pixel by pixel. Both ways must
// give the same layer channels, for every value a file channel can hold, at every depth.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "renderer/image_io/image_to_layer.h"

namespace plinket {
namespace {

using OIIO::TypeDesc;

struct LayoutCase {
  const char* name;
  int channels;
  ChannelLayout layout;
};

// Pixel i of the image holds, in channel c, a different mixture of value first + i, so that
// every channel meets every value and a swapped channel shows.
template <typename FileValue>
ImageFile Image(const LayoutCase& c, TypeDesc type, int first, int width, int values) {
  ImageFile image;
  image.header = OIIO::ImageSpec(width, 1, c.channels, type);
  image.channels = c.layout;
  image.pixels.resize(image.header.image_bytes());
  for (int x = 0; x < width; ++x) {
    for (int k = 0; k < c.channels; ++k) {
      const int v = first + x;
      const auto value = static_cast<FileValue>((v * (2 * k + 1) + k) % values);
      std::memcpy(&image.pixels[(static_cast<std::size_t>(x) * c.channels + k) * sizeof value],
                  &value, sizeof value);
    }
  }
  return image;
}

template <typename Pixel>
bool Same(const Pixel& a, const Pixel& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

template <typename Pixel, typename FileValue>
void ExpectTableEqualsPixelByPixel(TypeDesc type, PixelDepth depth) {
  constexpr int kValues = 1 << (8 * sizeof(FileValue));
  // A piece of half the values is too small for a table.
  constexpr int kPiece = kValues / 2;
  const LayoutCase cases[] = {
      {"RGBA", 4, {{0, 1, 2}, false, 3, {}}},
      {"BGR, no alpha", 3, {{2, 1, 0}, false, -1, {}}},
      {"grey and alpha", 2, {{0, 0, 0}, true, 1, {}}},
      {"RGBA and an extra", 5, {{0, 1, 2}, false, 4, {3}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + type.c_str());
    const simhost::World whole =
        ToLayerWorld(Image<FileValue>(c, type, 0, kValues, kValues), depth);
    for (int first = 0; first < kValues; first += kPiece) {
      const simhost::World part =
          ToLayerWorld(Image<FileValue>(c, type, first, kPiece, kValues), depth);
      for (int x = 0; x < kPiece; ++x) {
        ASSERT_TRUE(Same(whole.At<Pixel>(first + x, 0), part.At<Pixel>(x, 0)))
            << "value " << first + x;
      }
    }
  }
}

TEST(ImageToLayer, EightBitFilesGiveTheSameLayersThroughTheTableAsPixelByPixel) {
  ExpectTableEqualsPixelByPixel<PF_Pixel8, std::uint8_t>(TypeDesc::UINT8, PixelDepth::k8);
  ExpectTableEqualsPixelByPixel<PF_Pixel16, std::uint8_t>(TypeDesc::UINT8, PixelDepth::k16);
  ExpectTableEqualsPixelByPixel<PF_PixelFloat, std::uint8_t>(TypeDesc::UINT8, PixelDepth::kFloat);
}

TEST(ImageToLayer, SixteenBitFilesGiveTheSameLayersThroughTheTableAsPixelByPixel) {
  ExpectTableEqualsPixelByPixel<PF_Pixel8, std::uint16_t>(TypeDesc::UINT16, PixelDepth::k8);
  ExpectTableEqualsPixelByPixel<PF_Pixel16, std::uint16_t>(TypeDesc::UINT16, PixelDepth::k16);
  ExpectTableEqualsPixelByPixel<PF_PixelFloat, std::uint16_t>(TypeDesc::UINT16, PixelDepth::kFloat);
}

// A plate's data window (6 x 4 at 3,2) in its display window (12 x 8 at 0,0), pixel values
// coding their file coordinates: the layer is the display window, each data pixel at its own
// coordinates in it, transparent black around; with the data window as the layer, the data
// alone. Both by the table (a large window) and pixel by pixel (a small one).
TEST(ImageToLayer, TheDataWindowLiesAtItsPlaceInTheDisplayWindowAndTransparentAroundIt) {
  for (const int scale : {1, 12}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    ImageFile image;
    image.header = OIIO::ImageSpec(6 * scale, 4 * scale, 4, TypeDesc::UINT8);
    image.header.x = 3 * scale;
    image.header.y = 2 * scale;
    image.header.full_x = image.header.full_y = 0;
    image.header.full_width = 12 * scale;
    image.header.full_height = 8 * scale;
    image.channels = ChannelLayout{{0, 1, 2}, false, 3, {}};
    image.pixels.resize(image.header.image_bytes());
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        unsigned char* pixel = image.pixels.data() + (y * image.width() + x) * 4;
        pixel[0] = static_cast<unsigned char>(x + image.header.x);
        pixel[1] = static_cast<unsigned char>(y + image.header.y);
        pixel[2] = 7;
        pixel[3] = 255;
      }
    }
    const simhost::World layer = ToLayerWorld(
        image, PixelDepth::k8, nullptr, LayerWindowOf(image.header, LayerWindowChoice::kDisplay));
    ASSERT_EQ(layer.width(), 12 * scale);
    ASSERT_EQ(layer.height(), 8 * scale);
    for (int y = 0; y < layer.height(); ++y) {
      for (int x = 0; x < layer.width(); ++x) {
        const PF_Pixel8& pixel = layer.At<PF_Pixel8>(x, y);
        const bool inside = x >= 3 * scale && x < 9 * scale && y >= 2 * scale && y < 6 * scale;
        const PF_Pixel8 expected =
            inside ? PF_Pixel8{255, static_cast<A_u_char>(x), static_cast<A_u_char>(y), 7}
                   : PF_Pixel8{0, 0, 0, 0};
        ASSERT_TRUE(Same(pixel, expected)) << x << "," << y;
      }
    }
    const simhost::World data = ToLayerWorld(image, PixelDepth::k8);
    ASSERT_EQ(data.width(), 6 * scale);
    EXPECT_EQ(data.At<PF_Pixel8>(0, 0).red, 3 * scale);
    EXPECT_EQ(data.At<PF_Pixel8>(0, 0).green, 2 * scale);
  }
}

}  // namespace
}  // namespace plinket
