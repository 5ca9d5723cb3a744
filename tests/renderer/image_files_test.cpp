// Image files in and out of layers: the documented depth mapping (16-bit layers 0..32768 as
// 0..65535 in files, float as 32-bit EXR), channel layouts, and writes that leave nothing
// behind when they fail.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "renderer/image_files.h"
#include "renderer/plinket_process.h"
#include "renderer/rgba_image.h"
#include "renderer/run_failure.h"

namespace plinket {
namespace {

using plinket_testing::ScratchFolder;

// Reads the stored values through OpenImageIO directly and not through ReadImageFile, so a mistake
// in writing can't be hidden by the matching mistake in reading. Channels are interleaved: channel
// c of pixel x in the first row is at index channels * x + c.
std::vector<std::uint16_t> FileChannels16(const std::string& path) {
  auto input = OIIO::ImageInput::open(path);
  EXPECT_TRUE(input) << OIIO::geterror();
  const OIIO::ImageSpec file_layout = input->spec_dimensions(0);
  EXPECT_EQ(file_layout.format, OIIO::TypeDesc::UINT16);
  // The cast comes first so that the whole product is computed in size_t.
  std::vector<std::uint16_t> values(static_cast<std::size_t>(file_layout.width) *
                                    file_layout.height * file_layout.nchannels);
  input->read_image(0, 0, 0, file_layout.nchannels, OIIO::TypeDesc::UINT16, values.data());
  return values;
}

TEST(ImageFiles, SixteenBitLayersMapOntoTheFullFileRangeAndBackExactly) {
  ScratchFolder folder;
  // Every 16-bit layer value 0..32768, spread over red, green and blue of opaque pixels.
  const A_long width = 10923;
  // 10923 pixels with three colours each give 32769 slots, exactly one for each value from 0 to
  // 32768. Pixel x holds 3x, 3x + 1 and 3x + 2.
  simhost::World layer(width, 1, PF_PixelFormat_ARGB64);
  // The largest value asked for is 10922 * 3 + 2 = 32768, so the clamp changes nothing at this
  // width; it keeps a wider layer from going past full scale.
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
    // With four channels, index 4 * 5461 + 1 is the green of pixel 5461, which holds 3 * 5461 + 1
    // = 16384. Scaled by 65535 / 32768 that is 32767.5, which must round up to 32768.
    const std::vector<std::uint16_t> file = FileChannels16(path);
    EXPECT_EQ(file[0], 0) << name;                  // red of x = 0
    EXPECT_EQ(file[4 * 5461 + 1], 32768) << name;   // 16384: half of 65535, rounded up
    EXPECT_EQ(file[4 * 10922 + 2], 65535) << name;  // 32768: full
    EXPECT_EQ(file[3], 65535) << name;              // opaque alpha

    // Neighbouring layer values lie about two steps apart in the file, so rounding to the file's
    // scale never merges two of them and each can come back exactly.
    const simhost::World back = ToLayerWorld(ReadImageFile(path), PixelDepth::k16);
    for (A_long x = 0; x < width; ++x) {
      const PF_Pixel16& a = layer.At<PF_Pixel16>(x, 0);
      const PF_Pixel16& b = back.At<PF_Pixel16>(x, 0);
      // ASSERT stops at the first wrong pixel instead of printing thousands of failures.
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
    // The pixel braces start with alpha, then red, green and blue. Red alone repeats, as (10, 0)
    // and (0, 1) both give 10, but green depends on x and blue on y, so no two pixels are equal.
    // The largest red is 19 + 120 = 139, so the 8-bit casts lose nothing.
    for (A_long x = 0; x < 20; ++x) {
      // Values that encode the position, so a transposed or shifted pixel shows.
      eight.At<PF_Pixel8>(x, y) = {255, static_cast<A_u_char>(x + 10 * y),
                                   static_cast<A_u_char>(2 * x), static_cast<A_u_char>(3 * y)};
      const float fx = static_cast<float>(x);
      const float fy = static_cast<float>(y);
      // Red reaches 139.25 and green goes down to -9.5, so a clamp to 0..1 anywhere on the way to
      // the file and back would show.
      real.At<PF_PixelFloat>(x, y) = {1.0f, fx + 10.0f * fy + 0.25f, -0.5f * fx, 1e-3f * fy};
    }
  }
  WriteFrameFile(eight, folder / "eight.png");
  WriteFrameFile(real, folder / "real.exr");
  const simhost::World eight_back =
      ToLayerWorld(ReadImageFile(folder / "eight.png"), PixelDepth::k8);
  const RgbaImage real_file = ReadImageFile(folder / "real.exr");
  // The reader has to report the depth the file was stored in, apart from the depth that
  // ToLayerWorld is then asked for.
  EXPECT_EQ(real_file.native_depth, PixelDepth::kFloat);
  const simhost::World real_back = ToLayerWorld(real_file, PixelDepth::kFloat);
  for (A_long y = 0; y < 13; ++y) {
    for (A_long x = 0; x < 20; ++x) {
      const PF_Pixel8& a = eight.At<PF_Pixel8>(x, y);
      const PF_Pixel8& b = eight_back.At<PF_Pixel8>(x, y);
      EXPECT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha);
      const PF_PixelFloat& c = real.At<PF_PixelFloat>(x, y);
      const PF_PixelFloat& d = real_back.At<PF_PixelFloat>(x, y);
      // Plain equality is right for floats here: a 32-bit EXR stores the same bits, so no
      // tolerance is needed.
      EXPECT_TRUE(c.red == d.red && c.green == d.green && c.blue == d.blue && c.alpha == d.alpha);
    }
  }
}

TEST(ImageFiles, IntegerLayersGoToExrAsFractionsAndJpegDropsAlpha) {
  ScratchFolder folder;
  simhost::World eight(2, 1, PF_PixelFormat_ARGB32);
  // In alpha, red, green, blue order this is an opaque pixel with full red and green 51, and 51 /
  // 255 = 0.2. The next pixel has only alpha, 128.
  eight.At<PF_Pixel8>(0, 0) = {255, 255, 51, 0};
  eight.At<PF_Pixel8>(1, 0) = {128, 0, 0, 0};
  WriteFrameFile(eight, folder / "eight.exr");
  WriteFrameFile(eight, folder / "eight.jpg");
  auto exr = OIIO::ImageInput::open(folder / "eight.exr");
  ASSERT_TRUE(exr);
  EXPECT_EQ(exr->spec_dimensions(0).format, OIIO::TypeDesc::FLOAT);
  float values[8];
  // The file holds red, green, blue, alpha for each pixel, so values[1] is the first pixel's green
  // and values[7] the second one's alpha.
  exr->read_image(0, 0, 0, 4, OIIO::TypeDesc::FLOAT, values);
  EXPECT_FLOAT_EQ(values[0], 1.0f);
  EXPECT_FLOAT_EQ(values[1], 0.2f);
  EXPECT_FLOAT_EQ(values[7], 128.0f / 255.0f);
  // JPEG has no alpha channel, so the write must succeed with three channels rather than refuse
  // the layer.
  auto jpeg = OIIO::ImageInput::open(folder / "eight.jpg");
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->spec_dimensions(0).nchannels, 3);
}

TEST(ImageFiles, GreyInputsFillAllThreeColoursAndMissingAlphaIsOpaque) {
  ScratchFolder folder;
  for (int channels : {1, 2, 3}) {
    const std::string path = folder / ("grey" + std::to_string(channels) + ".png");
    auto output = OIIO::ImageOutput::create(path);
    OIIO::ImageSpec header(1, 1, channels, OIIO::TypeDesc::UINT8);
    // One array serves all three headers, since a write takes as many values as the header has
    // channels: 100 alone is grey, 100 and 255 are grey with alpha, and all three are red, green
    // and blue. Alpha is therefore read from the file for two channels and filled in for one and
    // three.
    const unsigned char pixel[3] = {100, 255, 7};
    ASSERT_TRUE(output->open(path, header));
    output->write_image(OIIO::TypeDesc::UINT8, pixel);
    // Closing finishes the file on disk before ReadImageFile opens it.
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
  // A folder exists as a path but is no image, so it must fail with the same error type as a
  // missing file.
  EXPECT_THROW(ReadImageFile(folder.path()), RunError);
  {
    // The inner block ends the stream's life, which flushes and closes the file before it is read.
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
  // Half the file is gone, yet the name still ends in .png and the start is genuine PNG data,
  // unlike the junk file in the test before.
  std::filesystem::resize_file(folder / "cut.png", size / 2);
  try {
    ReadImageFile(folder / "cut.png");
    ADD_FAILURE() << "a truncated file was read";
  } catch (const RunError& error) {
    // OpenImageIO can return several errors separated by newlines, so the message must be brought
    // down to one line and still name the file.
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
  // The parent folder doesn't exist here, and WriteFrameFile must throw instead of creating it.
  EXPECT_THROW(WriteFrameFile(layer, folder / "missing/frame.png"), RunError);
  // The folders made above are still there, so this relies on Files() listing files and not
  // folders. Each leftover is reported by name.
  for (const std::string& file : folder.Files()) {
    ADD_FAILURE() << "left behind: " << file;
  }
}

}  // namespace
}  // namespace plinket
