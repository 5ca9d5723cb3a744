// Image files in and out of layers: the documented depth mapping (16-bit layers 0..32768 as
// 0..65535 in files, float as 32-bit EXR), channel layouts, and writes that leave nothing
// behind when they fail.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "renderer/base/run_failure.h"
#include "renderer/image_io/image_files.h"
#include "renderer/image_io/image_header.h"
#include "renderer/support/e2e_support.h"
#include "renderer/support/plinket_process.h"

namespace plinket {
namespace {

using plinket_testing::ScratchFolder;

std::vector<std::uint16_t> FileChannels16(const std::string& path) {
  auto input = OIIO::ImageInput::open(path);
  EXPECT_TRUE(input) << OIIO::geterror();
  const OIIO::ImageSpec file_layout = HeaderOf(*input);
  EXPECT_EQ(file_layout.format, OIIO::TypeDesc::UINT16);
  std::vector<std::uint16_t> values(static_cast<std::size_t>(file_layout.width) *
                                    file_layout.height * file_layout.nchannels);
  input->read_image(0, 0, 0, file_layout.nchannels, OIIO::TypeDesc::UINT16, values.data());
  return values;
}

TEST(ImageFiles, SixteenBitLayersMapOntoTheFullFileRangeAndBackExactly) {
  ScratchFolder folder;
  // Every 16-bit layer value 0..32768, spread over red, green and blue of opaque pixels.
  const A_long width = 10923;
  simhost::World layer(width, 1, PF_PixelFormat_ARGB64);
  const auto value = [](A_long v) { return static_cast<A_u_short>(v > 32768 ? 32768 : v); };
  for (A_long x = 0; x < width; ++x) {
    PF_Pixel16& p = layer.At<PF_Pixel16>(x, 0);
    p.red = value(x * 3);
    p.green = value(x * 3 + 1);
    p.blue = value(x * 3 + 2);
    p.alpha = 32768;
  }
  for (const char* name : {"layer.png", "layer.tif"}) {
    const std::string path = folder / name;
    WriteFrameFile(layer, path);
    const std::vector<std::uint16_t> file = FileChannels16(path);
    EXPECT_EQ(file[0], 0) << name;                  // red of x = 0
    EXPECT_EQ(file[4 * 5461 + 1], 32768) << name;   // 16384: half of 65535, rounded up
    EXPECT_EQ(file[4 * 10922 + 2], 65535) << name;  // 32768: full
    EXPECT_EQ(file[3], 65535) << name;              // opaque alpha

    const simhost::World back = ToLayerWorld(ReadImageFile(path), PixelDepth::k16);
    for (A_long x = 0; x < width; ++x) {
      const PF_Pixel16& a = layer.At<PF_Pixel16>(x, 0);
      const PF_Pixel16& b = back.At<PF_Pixel16>(x, 0);
      ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha)
          << name << " x = " << x;
    }
  }
}

TEST(ImageFiles, EightBitAndFloatLayersRoundTripExactly) {
  ScratchFolder folder;
  simhost::World eight(20, 13, PF_PixelFormat_ARGB32);
  simhost::World real(20, 13, PF_PixelFormat_ARGB128);
  for (A_long y = 0; y < 13; ++y) {
    for (A_long x = 0; x < 20; ++x) {
      // Values that encode the position, so a transposed or shifted pixel shows.
      eight.At<PF_Pixel8>(x, y) = {255, static_cast<A_u_char>(x + 10 * y),
                                   static_cast<A_u_char>(2 * x), static_cast<A_u_char>(3 * y)};
      const float fx = static_cast<float>(x);
      const float fy = static_cast<float>(y);
      real.At<PF_PixelFloat>(x, y) = {1.0f, fx + 10.0f * fy + 0.25f, -0.5f * fx, 1e-3f * fy};
    }
  }
  WriteFrameFile(eight, folder / "eight.png");
  WriteFrameFile(real, folder / "real.exr");
  const simhost::World eight_back =
      ToLayerWorld(ReadImageFile(folder / "eight.png"), PixelDepth::k8);
  const ImageFile real_file = ReadImageFile(folder / "real.exr");
  EXPECT_EQ(real_file.native_depth, PixelDepth::kFloat);
  const simhost::World real_back = ToLayerWorld(real_file, PixelDepth::kFloat);
  for (A_long y = 0; y < 13; ++y) {
    for (A_long x = 0; x < 20; ++x) {
      const PF_Pixel8& a = eight.At<PF_Pixel8>(x, y);
      const PF_Pixel8& b = eight_back.At<PF_Pixel8>(x, y);
      EXPECT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha);
      const PF_PixelFloat& c = real.At<PF_PixelFloat>(x, y);
      const PF_PixelFloat& d = real_back.At<PF_PixelFloat>(x, y);
      EXPECT_TRUE(c.red == d.red && c.green == d.green && c.blue == d.blue && c.alpha == d.alpha);
    }
  }
}

TEST(ImageFiles, EightBitLayersGoToExrAsHalfFractionsAndJpegDropsAlpha) {
  ScratchFolder folder;
  simhost::World eight(2, 1, PF_PixelFormat_ARGB32);
  eight.At<PF_Pixel8>(0, 0) = {255, 255, 51, 0};
  eight.At<PF_Pixel8>(1, 0) = {128, 0, 0, 0};
  WriteFrameFile(eight, folder / "eight.exr");
  WriteFrameFile(eight, folder / "eight.jpg");
  auto exr = OIIO::ImageInput::open(folder / "eight.exr");
  ASSERT_TRUE(exr);
  // Half holds every v / 255 closely enough to round back to v.
  EXPECT_EQ(HeaderOf(*exr).format, OIIO::TypeDesc::HALF);
  float values[8];
  exr->read_image(0, 0, 0, 4, OIIO::TypeDesc::FLOAT, values);
  EXPECT_FLOAT_EQ(values[0], 1.0f);
  EXPECT_NEAR(values[1], 0.2f, 1e-3);
  EXPECT_NEAR(values[7], 128.0f / 255.0f, 1e-3);
  auto jpeg = OIIO::ImageInput::open(folder / "eight.jpg");
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(HeaderOf(*jpeg).nchannels, 3);
}

TEST(ImageFiles, GreyInputsFillAllThreeColoursAndMissingAlphaIsOpaque) {
  ScratchFolder folder;
  for (int channels : {1, 2, 3}) {
    const std::string path = folder / ("grey" + std::to_string(channels) + ".png");
    auto output = OIIO::ImageOutput::create(path);
    OIIO::ImageSpec header(1, 1, channels, OIIO::TypeDesc::UINT8);
    const unsigned char pixel[3] = {100, 255, 7};
    ASSERT_TRUE(output->open(path, header));
    output->write_image(OIIO::TypeDesc::UINT8, pixel);
    output->close();
    const simhost::World layer = ToLayerWorld(ReadImageFile(path), PixelDepth::k8);
    const PF_Pixel8& p = layer.At<PF_Pixel8>(0, 0);
    EXPECT_EQ(p.red, 100) << channels;
    EXPECT_EQ(p.green, channels == 3 ? 255 : 100) << channels;
    EXPECT_EQ(p.blue, channels == 3 ? 7 : 100) << channels;
    EXPECT_EQ(p.alpha, 255) << channels;
  }
}

TEST(ImageFiles, MissingOrUnreadableInputsAreRunErrors) {
  ScratchFolder folder;
  EXPECT_THROW(ReadImageFile(folder / "none.png"), RunError);
  EXPECT_THROW(ReadImageFile(folder.path()), RunError);
  {
    std::ofstream junk(folder / "junk.png");
    junk << "not an image";
  }
  EXPECT_THROW(ReadImageFile(folder / "junk.png"), RunError);
}

TEST(ImageFiles, ATruncatedInputIsReportedOnOneLine) {
  ScratchFolder folder;
  const std::string whole = folder / "whole.png";
  WriteFrameFile(simhost::World(64, 64, PF_PixelFormat_ARGB64), whole);
  const auto size = std::filesystem::file_size(whole);
  std::filesystem::copy_file(whole, folder / "cut.png");
  std::filesystem::resize_file(folder / "cut.png", size / 2);
  try {
    ReadImageFile(folder / "cut.png");
    ADD_FAILURE() << "a truncated file was read";
  } catch (const RunError& error) {
    const std::string what = error.what();
    EXPECT_NE(what.find("cut.png"), std::string::npos) << what;
    EXPECT_EQ(what.find('\n'), std::string::npos) << what;
  }
}

TEST(ImageFiles, AFailedWriteLeavesNoFileAndNoTemporary) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "sub");
  simhost::World layer(4, 4, PF_PixelFormat_ARGB32);
  // A folder in the way of the final name: the bytes go out, the rename fails.
  std::filesystem::create_directory(folder / "sub/frame.png");
  EXPECT_THROW(WriteFrameFile(layer, folder / "sub/frame.png"), RunError);
  EXPECT_THROW(WriteFrameFile(layer, folder / "missing/frame.png"), RunError);
  for (const std::string& file : folder.Files()) {
    ADD_FAILURE() << "left behind: " << file;
  }
}

// Four flat quarters, so lossy formats keep their middles: red, green, blue (or grey levels)
// and white, opaque but for the last quarter, which is clear where there is alpha (and black,
// so that files taken as premultiplied and as straight colour mean the same).
struct Quarter {
  unsigned char colour[3];
  unsigned char grey;
  unsigned char alpha;
};
constexpr Quarter kQuarters[4] = {
    {{255, 0, 0}, 40, 255}, {{0, 255, 0}, 120, 255}, {{0, 0, 255}, 200, 255}, {{0, 0, 0}, 0, 0}};
constexpr int kSide = 32;

const Quarter& QuarterAt(int x, int y) {
  return kQuarters[(y >= kSide / 2 ? 2 : 0) + (x >= kSide / 2 ? 1 : 0)];
}

// Writes the quarters in channels 1 (Y), 2 (Y, A), 3 (RGB) or 4 (RGBA) with the format's own
// writer; false when the format cannot hold them.
bool WriteQuarters(const std::string& path, int channels) {
  auto output = OIIO::ImageOutput::create(path);
  if (!output) {
    return false;
  }
  const bool alpha = channels == 2 || channels == 4;
  if (alpha && !output->supports("alpha")) {
    return false;
  }
  OIIO::ImageSpec header(kSide, kSide, channels, OIIO::TypeDesc::UINT8);
  header.channelnames = channels == 1   ? std::vector<std::string>{"Y"}
                        : channels == 2 ? std::vector<std::string>{"Y", "A"}
                        : channels == 3 ? std::vector<std::string>{"R", "G", "B"}
                                        : std::vector<std::string>{"R", "G", "B", "A"};
  header.alpha_channel = alpha ? channels - 1 : -1;
  std::vector<unsigned char> pixels;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const Quarter& q = QuarterAt(x, y);
      if (channels <= 2) {
        pixels.push_back(q.grey);
      } else {
        pixels.insert(pixels.end(), q.colour, q.colour + 3);
      }
      if (alpha) {
        pixels.push_back(q.alpha);
      }
    }
  }
  // The library's HEIF writer reads past the end of the pixels it is given (seen under ASan):
  // room for it, so that the test checks the reader.
  pixels.resize(pixels.size() * 2);
  return output->open(path, header) && output->write_image(OIIO::TypeDesc::UINT8, pixels.data()) &&
         output->close();
}

struct ReadCase {
  const char* extension;
  int tolerance;  // in 8-bit levels; lossy formats move a little even in flat areas
  bool required;  // false: only where the library here can write it (heif)
  // false: the library's writer makes every pixel opaque (GIF), so the file holds no clear part
  bool writer_keeps_alpha = true;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.extension;
}

class ReadEveryFormat : public ::testing::TestWithParam<ReadCase> {};

// Every reader is taken through the one copy into a layer: grey fills all three colours, a file
// without alpha is opaque, alpha is found by its name (GIF's reader reports alpha as channel 4
// of 4), and nothing is read outside the file's pixels (the sanitizer build runs this too).
TEST_P(ReadEveryFormat, ColoursAndAlphaByChannelName) {
  const ReadCase& c = GetParam();
  ScratchFolder folder;
  int written = 0;
  for (int channels = 1; channels <= 4; ++channels) {
    const std::string path = folder / ("q" + std::to_string(channels) + c.extension);
    if (!WriteQuarters(path, channels)) {
      continue;
    }
    ++written;
    const simhost::World layer = ToLayerWorld(ReadImageFile(path), PixelDepth::k8);
    const bool alpha = (channels == 2 || channels == 4) && c.writer_keeps_alpha;
    for (const auto& [x, y] : {std::pair{8, 8}, {24, 8}, {8, 24}, {24, 24}}) {
      const Quarter& q = QuarterAt(x, y);
      const PF_Pixel8& p = layer.At<PF_Pixel8>(x, y);
      const int a = alpha ? q.alpha : 255;
      // Layers are premultiplied.
      const auto expect = [&](int file_value) { return file_value * a / 255; };
      const std::string where = path + " at " + std::to_string(x) + "," + std::to_string(y);
      EXPECT_EQ(p.alpha, a) << where;
      const int reds[3] = {p.red, p.green, p.blue};
      for (int k = 0; k < 3; ++k) {
        const int file_value = channels <= 2 ? q.grey : q.colour[k];
        EXPECT_NEAR(reds[k], expect(file_value), c.tolerance) << where << " channel " << k;
      }
    }
  }
  if (c.required) {
    EXPECT_GE(written, 1) << c.extension;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ReadEveryFormat,
                         ::testing::Values(ReadCase{".png", 0, true}, ReadCase{".jpg", 3, true},
                                           ReadCase{".tif", 0, true}, ReadCase{".exr", 0, true},
                                           ReadCase{".gif", 0, true, false},
                                           ReadCase{".bmp", 0, true}, ReadCase{".tga", 0, true},
                                           ReadCase{".pnm", 0, true}, ReadCase{".webp", 6, true},
                                           ReadCase{".heif", 8, false}),
                         [](const ::testing::TestParamInfo<ReadCase>& param_info) {
                           return std::string(param_info.param.extension + 1);
                         });

// No time of writing goes into a file: the same frame written twice, a second apart, gives the
// same bytes in every format (TIFF and EXR writers stamp the time unless told otherwise).
TEST(ImageFiles, TheSameFrameWrittenTwiceGivesTheSameBytes) {
  ScratchFolder folder;
  const simhost::World layer(8, 8, PF_PixelFormat_ARGB128);
  const std::vector<std::string> names = {"f.png", "f.tif", "f.exr", "f.jpg"};
  std::vector<std::string> first;
  for (const std::string& name : names) {
    WriteFrameFile(layer, folder / name);
    first.push_back(plinket_testing::ReadBytes(folder / name));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  for (std::size_t i = 0; i < names.size(); ++i) {
    WriteFrameFile(layer, folder / names[i]);
    EXPECT_EQ(plinket_testing::ReadBytes(folder / names[i]), first[i]) << names[i];
  }
}

}  // namespace
}  // namespace plinket
