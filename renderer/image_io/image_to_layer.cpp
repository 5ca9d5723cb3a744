#include "renderer/image_io/image_to_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "hostapi/visit_pixel_format.h"
#include "renderer/image_io/straight_colour.h"

namespace plinket {

namespace {

// A layer channel of a depth from a value of 0..1: an integer one rounded and clamped into its
// range (NaN counts as 0, like the effect's own conversion), a float one as it is.
template <typename Depth>
typename Depth::Channel LayerChannel(double value) {
  if constexpr (Depth::kBounded) {
    const double clamped = value > 0 ? std::min(value, 1.0) : 0.0;
    return static_cast<typename Depth::Channel>(std::lround(clamped * Depth::kChannelMax));
  } else {
    return static_cast<typename Depth::Channel>(value);
  }
}

template <typename Depth>
void FillRow(const double* rgba, int width, typename Depth::Pixel* row) {
  for (int x = 0; x < width; ++x, rgba += 4) {
    row[x].red = LayerChannel<Depth>(rgba[0]);
    row[x].green = LayerChannel<Depth>(rgba[1]);
    row[x].blue = LayerChannel<Depth>(rgba[2]);
    row[x].alpha = LayerChannel<Depth>(rgba[3]);
  }
}

// The first pixel of the data window's row y of what goes into the layer.
const unsigned char* PlacedRow(const ImageFile& image, const DataInLayer& placed, int y) {
  return image.Row(placed.data_y + y) +
         static_cast<std::size_t>(placed.data_x) * image.header.pixel_bytes();
}

template <typename Depth>
void FillPixelByPixel(const ImageFile& image, const DataInLayer& placed,
                      const OIIO::ColorProcessor* to_working, simhost::World& world) {
  const int width = placed.width;
  const int channels = image.header.nchannels;
  const ChannelLayout& layout = image.channels;
  std::vector<double> file_row(static_cast<std::size_t>(width) * channels);
  std::vector<double> rgba(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < placed.height; ++y) {
    OIIO::convert_pixel_values(image.header.format, PlacedRow(image, placed, y),
                               OIIO::TypeDesc::DOUBLE, file_row.data(), width * channels);
    for (int x = 0; x < width; ++x) {
      const double* source = &file_row[static_cast<std::size_t>(x) * channels];
      double* target = &rgba[static_cast<std::size_t>(x) * 4];
      for (int c = 0; c < 3; ++c) {
        target[c] = source[layout.colour[c]];
      }
      target[3] = layout.alpha >= 0 ? source[layout.alpha] : 1.0;
    }
    if (to_working != nullptr) {
      ConvertStraightColour(*to_working, rgba.data(), width);
    }
    FillRow<Depth>(rgba.data(), width,
                   &world.At<typename Depth::Pixel>(placed.layer_x, placed.layer_y + y));
  }
}

// Without a colour conversion each layer channel of a file of 8- or 16-bit whole numbers depends
// on the file's value alone: a table of every value, each made by the conversion of the pixel
// path (the image library's, then the depth's), gives the same channels many times faster.
template <typename Depth, typename FileValue>
void FillThroughTable(const ImageFile& image, const DataInLayer& placed, simhost::World& world) {
  using Pixel = typename Depth::Pixel;
  using Channel = typename Depth::Channel;
  constexpr std::size_t kValues = std::size_t{1} << (8 * sizeof(FileValue));
  std::vector<FileValue> every(kValues);
  for (std::size_t v = 0; v < kValues; ++v) {
    every[v] = static_cast<FileValue>(v);
  }
  std::vector<double> units(kValues);
  OIIO::convert_pixel_values(image.header.format, every.data(), OIIO::TypeDesc::DOUBLE,
                             units.data(), static_cast<int>(kValues));
  std::vector<Channel> table(kValues);
  for (std::size_t v = 0; v < kValues; ++v) {
    table[v] = LayerChannel<Depth>(units[v]);
  }
  const Channel opaque = LayerChannel<Depth>(1.0);

  const ChannelLayout& layout = image.channels;
  const std::size_t pixel_bytes = image.header.pixel_bytes();
  for (int y = 0; y < placed.height; ++y) {
    const unsigned char* from = PlacedRow(image, placed, y);
    Pixel* to = &world.At<Pixel>(placed.layer_x, placed.layer_y + y);
    // The file's bytes may lie at any alignment for its type: read each value as bytes.
    const auto value = [&](int channel) {
      FileValue v;
      std::memcpy(&v, from + static_cast<std::size_t>(channel) * sizeof(FileValue), sizeof v);
      return table[v];
    };
    for (int x = 0; x < placed.width; ++x, from += pixel_bytes) {
      to[x].red = value(layout.colour[0]);
      to[x].green = value(layout.colour[1]);
      to[x].blue = value(layout.colour[2]);
      to[x].alpha = layout.alpha >= 0 ? value(layout.alpha) : opaque;
    }
  }
}

template <typename Depth>
void Fill(const ImageFile& image, const DataInLayer& placed, const OIIO::ColorProcessor* to_working,
          simhost::World& world) {
  const std::int64_t pixels = static_cast<std::int64_t>(placed.width) * placed.height;
  if (to_working == nullptr) {
    // Only where the image has more pixels than the table has values.
    if (image.header.format == OIIO::TypeDesc::UINT8 && pixels >= 256) {
      FillThroughTable<Depth, std::uint8_t>(image, placed, world);
      return;
    }
    if (image.header.format == OIIO::TypeDesc::UINT16 && pixels >= 65536) {
      FillThroughTable<Depth, std::uint16_t>(image, placed, world);
      return;
    }
  }
  FillPixelByPixel<Depth>(image, placed, to_working, world);
}

}  // namespace

simhost::World ToLayerWorld(const ImageFile& image, PixelDepth depth,
                            const OIIO::ColorProcessor* to_working, const LayerWindow& layer) {
  const DataInLayer placed = PlaceData(image.header, layer);
  // Around the data window the layer is transparent black; a data window that fills it leaves
  // nothing to clear.
  const bool whole = placed.Whole(layer, image.header);
  simhost::World world(layer.width, layer.height, PixelFormatOf(depth), !whole);
  VisitPixelFormat(
      world.pixel_format(),
      [&](auto facts) { Fill<decltype(facts)>(image, placed, to_working, world); }, [] {});
  return world;
}

simhost::World ToLayerWorld(const ImageFile& image, PixelDepth depth,
                            const OIIO::ColorProcessor* to_working) {
  return ToLayerWorld(image, depth, to_working,
                      LayerWindowOf(image.header, LayerWindowChoice::kData));
}

}  // namespace plinket
