// Inputs with which the fuzzers (fuzz/) found faults in the renderer's readers, each read
// through the same public function the fuzzer drives, with what a user should get from it.
// The files live in found_inputs/ beside this test.
#include <gtest/gtest.h>

#include <string>

#include "renderer/base/run_failure.h"
#include "renderer/image_io/image_files.h"

namespace plinket {
namespace {

// The refusal test uses this same string to read the file and to match the start of the error
// message, so both have the same spelling.
std::string FoundInput(const std::string& name) {
  return std::string(PLINKET_SOURCE_DIR) + "/tests/renderer/image_io/found_inputs/" + name;
}

TEST(FoundInputs, ImagesReadAsTheirOwnPixels) {
  struct Case {
    const char* file;
    const char* fault;
    int width;
    int height;
  };
  const Case cases[] = {
      // A black and white checker, 4 x 3, without transparency.
      {"opaque_checker.gif",
       "the reader named alpha channel 4 of 4: it read past the pixels and made the picture "
       "transparent",
       4, 3},
  };
  for (const Case& c : cases) {
    // Adds the file and its old fault to every failure message in this pass of the loop.
    SCOPED_TRACE(std::string(c.file) + ": " + c.fault);
    const simhost::World image = ToLayerWorld(ReadImageFile(FoundInput(c.file)), PixelDepth::k8);
    // The size checks stop the test on a mismatch, because the fixed positions read below must lie
    // inside the image.
    ASSERT_EQ(image.width(), c.width);
    ASSERT_EQ(image.height(), c.height);
    // These two pixels lie in squares of different colour. Without this check an image all black
    // or all white would pass the loop below.
    EXPECT_NE(image.At<PF_Pixel8>(0, 0).red, image.At<PF_Pixel8>(2, 0).red)
        << "the checker's squares";
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const PF_Pixel8& pixel = image.At<PF_Pixel8>(x, y);
        EXPECT_TRUE(pixel.red == 0 || pixel.red == 255) << x << "," << y;
        EXPECT_EQ(pixel.green, pixel.red) << x << "," << y;
        EXPECT_EQ(pixel.blue, pixel.red) << x << "," << y;
        // The file has no transparency, so every pixel must be opaque; an alpha taken from past
        // the pixels would show here.
        EXPECT_EQ(pixel.alpha, 255) << x << "," << y;
      }
    }
  }
}

// Each file must end in a RunError whose message starts with the quoted path and gives the
// expected reason. An exception of another type is not caught here and fails the test.
TEST(FoundInputs, DamagedImagesAreRefusedOnOneLineNamingTheFile) {
  struct Case {
    const char* file;
    const char* fault;
    // Part of the reason expected in the message. For the JPEG it is the JPEG reader's own
    // complaint, which shows that its refusal is what the user gets.
    const char* words;
  };
  const Case cases[] = {
      {"frame_past_any_vector.gif",
       "the GIF reader threw a vector's length error out of its open, which ended the fuzzer "
       "and gave the renderer's user only the library's words",
       "the image library failed on it"},
      {"damaged_jpeg_taken_for_rla.jpg",
       "refused by the JPEG reader, the file went to every other reader in turn, and the RLA "
       "reader stopped the process on a channel type it does not have",
       "two SOI markers"},
      {"rle8_at_24_bits.bmp",
       "the BMP reader looked run-length pixels of 24 bits up in a palette it did not have and "
       "read outside its memory",
       "its run-length compression (RLE8) is given 24 bits a pixel"},
      {"header_taller_than_picture.heic",
       "the HEIF reader sized the image by the header and copied rows from past the 16 rows "
       "the picture decodes to",
       "its picture is 16x16 pixels where its header says 16x272"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.fault);
    try {
      ReadImageFile(FoundInput(c.file));
      // Reached only when the read did not throw. It records the failure without leaving the test,
      // so the remaining files are still tried.
      ADD_FAILURE() << "read";
    } catch (const RunError& error) {
      const std::string what = error.what();
      // Searching backwards from position 0 can match only at the very start, so the result is 0
      // for the right prefix and npos otherwise.
      EXPECT_EQ(what.rfind("cannot read input \"" + FoundInput(c.file) + "\": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.words), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace plinket
