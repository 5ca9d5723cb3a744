// Inputs with which the fuzzers (fuzz/) found faults in the renderer's readers, each read
// through the same public function the fuzzer drives, with what a user should get from it.
// The files live in found_inputs/ beside this test.
#include <gtest/gtest.h>

#include <string>

#include "renderer/image_files.h"
#include "renderer/rgba_image.h"

namespace plinket {
namespace {

std::string FoundInput(const std::string& name) {
  return std::string(PLINKET_SOURCE_DIR) + "/tests/renderer/found_inputs/" + name;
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
    SCOPED_TRACE(std::string(c.file) + ": " + c.fault);
    const RgbaImage image = ReadImageFile(FoundInput(c.file));
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    EXPECT_NE(image.Pixel(0, 0)[0], image.Pixel(2, 0)[0]) << "the checker's squares";
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const double* pixel = image.Pixel(x, y);
        EXPECT_TRUE(pixel[0] == 0.0 || pixel[0] == 1.0) << x << "," << y;
        EXPECT_EQ(pixel[1], pixel[0]) << x << "," << y;
        EXPECT_EQ(pixel[2], pixel[0]) << x << "," << y;
        EXPECT_EQ(pixel[3], 1.0) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace plinket
