// Frames into file bytes: the colour and alpha of a large integer frame are converted through a
// table of every channel value (a pixel at a time when they come in their usual order), those of
// a small frame pixel by pixel. Every way must give the same file values, for every value a
// channel can hold, every file type and channel set.
#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace plinket
