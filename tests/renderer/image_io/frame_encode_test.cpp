// Frames into file bytes: the colour and alpha of a large integer frame are converted through a
// table of every channel value (a pixel at a time when they come in their usual order), those of
// a small frame pixel by pixel, and a frame of many rows in strips. Every way must give the same
// file values, for every value a channel can hold, every file type and channel set.
#include <OpenImageIO/color.h>
#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "hostapi/visit_pixel_format.h"
#include "renderer/image_io/frame_encode.h"
#include "renderer/image_io/image_header.h"

namespace plinket {
namespace {

using OIIO::TypeDesc;

// The file's pixels at the file's own type.
std::vector<unsigned char> FilePixels(const std::vector<unsigned char>& bytes,
                                      const std::string& name) {
  OIIO::Filesystem::IOMemReader proxy(bytes.data(), bytes.size());
  auto input = OIIO::ImageInput::open(name, nullptr, &proxy);
  EXPECT_TRUE(input) << name << ": " << OIIO::geterror();
  if (!input) {
    return {};
  }
  const OIIO::ImageSpec header = HeaderOf(*input);
  std::vector<unsigned char> pixels(header.image_bytes());
  EXPECT_TRUE(input->read_image(0, 0, 0, header.nchannels, TypeDesc::UNKNOWN, pixels.data()))
      << name << ": " << input->geterror();
  return pixels;
}

// Pixel x of row y holds value v = y * width + x (first + ...), each channel a different
// mixture of it, so that every channel meets every value and a swapped channel shows.
template <typename Pixel>
void Fill(simhost::World& world, int first, int values) {
  world.ForEach<Pixel>([&](int x, int y, Pixel& pixel) {
    const int v = first + y * world.width() + x;
    using Channel = decltype(pixel.red);
    pixel.red = static_cast<Channel>(v);
    pixel.green = static_cast<Channel>(values - 1 - v);
    pixel.blue = static_cast<Channel>((v * 7 + 3) % values);
    pixel.alpha = static_cast<Channel>((v * 13 + 5) % values);
  });
}

struct EncodeCase {
  const char* name;  // the file name, whose extension picks the format
  std::optional<TypeDesc> data_type;
};

template <typename Pixel>
void ExpectTableEqualsPixelByPixel(PF_PixelFormat layer, int values) {
  const EncodeCase cases[] = {{"f.png", std::nullopt},     {"f.exr", std::nullopt},
                              {"f.exr", TypeDesc::HALF},   {"f.tif", TypeDesc::UINT8},
                              {"f.tif", TypeDesc::UINT16}, {"f.tif", TypeDesc::FLOAT}};
  // A frame of every value (as many pixels as values: the table's way), and the same pixels in
  // pieces of half a row (too small for a table: pixel by pixel).
  constexpr int kWidth = 256;
  constexpr int kPiece = kWidth / 2;
  const int rows = values / kWidth;
  simhost::World whole(kWidth, rows, layer);
  Fill<Pixel>(whole, 0, values);
  // The usual channels (colour and alpha), colour alone, and an order of one's own.
  const std::vector<std::string> channel_sets[] = {{}, {"R", "G", "B"}, {"B", "A", "R"}};
  for (const EncodeCase& c : cases) {
    for (const std::vector<std::string>& channels : channel_sets) {
      SCOPED_TRACE(std::string(c.name) + " " + (c.data_type ? c.data_type->c_str() : "default") +
                   " channels " + std::to_string(channels.size()));
      FrameFormat format;
      format.data_type = c.data_type;
      format.channels = channels;
      const std::vector<unsigned char> file =
          FilePixels(EncodeFrame(whole, c.name, format), c.name);
      ASSERT_FALSE(file.empty());
      const std::size_t piece_bytes = file.size() / static_cast<std::size_t>(rows * 2);
      for (int piece = 0; piece < rows * 2; ++piece) {
        simhost::World part(kPiece, 1, layer);
        Fill<Pixel>(part, piece * kPiece, values);
        const std::vector<unsigned char> one =
            FilePixels(EncodeFrame(part, c.name, format), c.name);
        ASSERT_EQ(one.size(), piece_bytes);
        ASSERT_EQ(std::memcmp(one.data(), file.data() + piece * piece_bytes, piece_bytes), 0)
            << "values from " << piece * kPiece;
      }
    }
  }
}

TEST(FrameEncode, EightBitFramesGiveTheSameFileValuesThroughTheTableAsPixelByPixel) {
  ExpectTableEqualsPixelByPixel<PF_Pixel8>(PF_PixelFormat_ARGB32, 256);
}

// Values past 32768 too, which a world can hold though the effect writes none.
TEST(FrameEncode, SixteenBitFramesGiveTheSameFileValuesThroughTheTableAsPixelByPixel) {
  ExpectTableEqualsPixelByPixel<PF_Pixel16>(PF_PixelFormat_ARGB64, 65536);
}

// EXR and TIFF frames are written in strips of many rows, each strip's rows encoded side by side
// in runs: a frame of several strips, whose last is short, gives every row the file values it
// gives as a frame of its own row, pixel by pixel, also with its colour converted on the way.
TEST(FrameEncode, FramesWrittenInStripsGiveEveryRowItsOwnValues) {
  constexpr int kWidth = 23;
  constexpr int kRows = 601;
  const OIIO::ColorConfig config;
  const OIIO::ColorProcessorHandle to_linear = config.createColorProcessor("sRGB", "linear");
  ASSERT_TRUE(to_linear);
  for (const PF_PixelFormat layer : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB128}) {
    simhost::World whole(kWidth, kRows, layer);
    const auto fill = [&](simhost::World& world, int first_row) {
      VisitPixelFormat(
          layer,
          [&](auto depth) {
            using Pixel = typename decltype(depth)::Pixel;
            world.ForEach<Pixel>([&](int x, int y, Pixel& pixel) {
              const int v = (first_row + y) * kWidth + x;
              using Channel = decltype(pixel.red);
              const double scale = depth.kBounded ? 1.0 : 1.0 / 255.0;
              pixel.red = static_cast<Channel>((v % 256) * scale);
              pixel.green = static_cast<Channel>(((v * 7) % 256) * scale);
              pixel.blue = static_cast<Channel>(((v / 3) % 256) * scale);
              pixel.alpha = static_cast<Channel>(((v * 13 + 5) % 256) * scale);
            });
          },
          [] {});
    };
    fill(whole, 0);
    for (const char* name : {"f.exr", "f.tif"}) {
      for (const bool converted : {false, true}) {
        SCOPED_TRACE(std::string(name) + " layer " + std::to_string(layer) +
                     (converted ? " converted" : ""));
        FrameFormat format;
        format.data_type = TypeDesc::FLOAT;
        if (converted) {
          format.to_file_space = to_linear;
        }
        const std::vector<unsigned char> file = FilePixels(EncodeFrame(whole, name, format), name);
        ASSERT_EQ(file.size(), std::size_t{kWidth} * kRows * 4 * sizeof(float));
        const std::size_t row_bytes = file.size() / kRows;
        for (int y = 0; y < kRows; ++y) {
          simhost::World row(kWidth, 1, layer);
          fill(row, y);
          const std::vector<unsigned char> one = FilePixels(EncodeFrame(row, name, format), name);
          ASSERT_EQ(one.size(), row_bytes);
          ASSERT_EQ(std::memcmp(one.data(), file.data() + y * row_bytes, row_bytes), 0)
              << "row " << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace plinket
