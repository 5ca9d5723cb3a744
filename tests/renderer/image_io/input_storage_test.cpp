// How an input is stored, carried to its frames where their format holds it: the library's own
// answer for each format's types and bit depths, and the compression, quality and tiles of
// files written by one format into the same or another.
#include "renderer/image_io/input_storage.h"

#include <gtest/gtest.h>

namespace plinket {
namespace {

using OIIO::TypeDesc;

// Asks FormatHolds and StorageFor about output names such as o.exr; the tests themselves write no
// files. The first test fixes which pixel types and bit counts a format holds. The second gives
// StorageFor inputs made by Stored and compares the type, bits, compression and tile size it
// returns, where nullopt, 0 or an empty string means that the input's setting is not carried over.
TEST(InputStorage, AFormatHoldsTheTypesAndBitsItReadsBackWith) {
  const struct {
    const char* output;
    TypeDesc type;
    // 0 asks for no bit count beyond the type itself: PNG holds UINT16 at 0 but not at 10.
    int bits;
    bool holds;
  } kCases[] = {
      {"f.exr", TypeDesc::HALF, 0, true},     {"f.exr", TypeDesc::FLOAT, 0, true},
      {"f.exr", TypeDesc::UINT8, 0, false},   {"f.exr", TypeDesc::UINT16, 0, false},
      {"f.dpx", TypeDesc::UINT16, 10, true},  {"f.dpx", TypeDesc::UINT16, 12, true},
      {"f.tif", TypeDesc::UINT16, 10, true},  {"f.tif", TypeDesc::UINT16, 0, true},
      {"f.tif", TypeDesc::HALF, 0, false},    {"f.png", TypeDesc::UINT16, 0, true},
      {"f.png", TypeDesc::UINT16, 10, false}, {"f.png", TypeDesc::FLOAT, 0, false},
      {"f.jpg", TypeDesc::UINT8, 0, true},    {"f.jpg", TypeDesc::UINT16, 0, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(FormatHolds(c.output, c.type, c.bits), c.holds)
        << c.output << " " << c.type.c_str() << "/" << c.bits;
  }
}

// Fills in the header and leaves the pixels empty. Compression and bit count become attributes
// only when given, so an input without them lacks the attribute instead of holding an empty or
// zero one. A tile of 0 means the image is not tiled.
ImageFile Stored(const char* format, TypeDesc type, const char* compression, int tile = 0,
                 int bits = 0) {
  ImageFile image;
  image.format = format;
  image.header = OIIO::ImageSpec(64, 48, 4, type);
  image.channels = ChannelLayout{{0, 1, 2}, false, 3, {}};
  if (*compression != '\0') {
    image.header.attribute("compression", compression);
  }
  image.header.tile_width = image.header.tile_height = tile;
  if (bits != 0) {
    image.header.attribute("oiio:BitsPerSample", bits);
  }
  return image;
}

TEST(InputStorage, TypeCompressionAndTilesGoWhereTheFramesFormatHoldsThem) {
  ImageFile dwa = Stored("openexr", TypeDesc::HALF, "dwaa");
  // The level is an attribute of its own in the input, but is expected back joined to the name, as
  // dwaa:60.
  dwa.header.attribute("openexr:dwaCompressionLevel", 60.0f);
  // A half plate whose colour is float, as EXR's channels may differ.
  ImageFile mixed = Stored("openexr", TypeDesc::FLOAT, "zip");
  // The header's overall type is FLOAT while three of the four channels are HALF. The case expects
  // HALF, so the answer cannot come from header.format alone.
  mixed.channel_types = {TypeDesc::HALF, TypeDesc::HALF, TypeDesc::HALF, TypeDesc::FLOAT};
  const struct {
    const char* name;
    ImageFile input;
    const char* output;
    std::optional<TypeDesc> type;
    int bits;
    const char* compression;
    int tile;
  } kCases[] = {
      {"tiled piz EXR", Stored("openexr", TypeDesc::HALF, "piz", 32), "o.exr", TypeDesc::HALF, 0,
       "piz", 32},
      {"DWA with its level", dwa, "o.exr", TypeDesc::HALF, 0, "dwaa:60", 0},
      {"channels of their own types", mixed, "o.exr", TypeDesc::HALF, 0, "zip", 0},
      {"EXR into TIFF", Stored("openexr", TypeDesc::HALF, "piz", 32), "o.tif", std::nullopt, 0, "",
       0},
      {"zip EXR into TIFF", Stored("openexr", TypeDesc::FLOAT, "zip"), "o.tif", TypeDesc::FLOAT, 0,
       "zip", 0},
      {"10-bit DPX", Stored("dpx", TypeDesc::UINT16, "", 0, 10), "o.dpx", TypeDesc::UINT16, 10, "",
       0},
      {"10-bit DPX into PNG", Stored("dpx", TypeDesc::UINT16, "", 0, 10), "o.png", std::nullopt, 0,
       "", 0},
      {"lzw TIFF", Stored("tiff", TypeDesc::UINT16, "lzw"), "o.tif", TypeDesc::UINT16, 0, "lzw", 0},
      {"lzw TIFF into EXR", Stored("tiff", TypeDesc::UINT16, "lzw"), "o.exr", std::nullopt, 0, "",
       0},
      {"the test card", Stored("", TypeDesc::DOUBLE, ""), "o.exr", std::nullopt, 0, "", 0},
  };
  for (const auto& c : kCases) {
    // With true the type follows the input; the check after the loop passes false for the same DWA
    // input and expects no type.
    const InputStorage storage = StorageFor(c.input, c.output, true);
    EXPECT_EQ(storage.type, c.type) << c.name;
    EXPECT_EQ(storage.bits, c.bits) << c.name;
    EXPECT_EQ(storage.compression, c.compression) << c.name;
    // One number serves for both sides because Stored makes square tiles.
    EXPECT_EQ(storage.tile_width, c.tile) << c.name;
    EXPECT_EQ(storage.tile_height, c.tile) << c.name;
  }
  // With --depth the type is the layer's.
  EXPECT_EQ(StorageFor(dwa, "o.exr", false).type, std::nullopt);
}

}  // namespace
}  // namespace plinket
