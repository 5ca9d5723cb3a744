// How input files reach the image library: by the reader their extension names and no other,
// and not at all when they hold damage a reader would not survive.
#include "renderer/image_io/image_open.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "renderer/base/run_failure.h"
#include "renderer/file_guards/bmp_rle_depth.h"
#include "renderer/file_guards/rla_channel_groups.h"
#include "renderer/image_io/image_files.h"
#include "renderer/support/plinket_process.h"

namespace plinket {
namespace {

using plinket_testing::ScratchFolder;

// Writes small images and hand-built headers to scratch folders or string streams, and checks in
// turn which names open, what the two header guards report, and that a damaged file ends in a
// RunError. The guard tests call RlaChannelGroupFault and BmpRleDepthFault directly on mostly zero
// bytes, so they need no file. The last test goes through ReadImageFile with a file from
// WriteFrameFile that has one byte changed. Bytes and Write carry file contents unaltered between
// those steps.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the bytes are flushed before a
// caller opens the path.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ImageOpen, AFileIsReadOnlyByTheReaderItsExtensionNames) {
  ScratchFolder folder;
  WriteFrameFile(simhost::World(4, 3, PF_PixelFormat_ARGB32), folder / "frame.png");
  const std::string png = Bytes(folder / "frame.png");
  Write(folder / "upper.PNG", png);
  EXPECT_EQ(ReadImageFile(folder / "upper.PNG").width(), 4);
  // The same valid PNG bytes under another format's extension, none, and an unknown one. A reader
  // chosen by content would open all three, so a null result shows that the name decides.
  for (const char* name : {"named.jpg", "unnamed", "named.weird"}) {
    Write(folder / name, png);
    std::string why;
    EXPECT_EQ(OpenImageInput(folder / name, why), nullptr) << name;
    EXPECT_FALSE(why.empty()) << name;
    EXPECT_THROW(ReadImageFile(folder / name), RunError) << name;
  }
}

// The channel groups of an RLA header; colour of 3 channels.
struct RlaGroups {
  // The defaults describe a header without a fault, with 8-bit colour of type 0 and no mattes or
  // auxiliaries, so a case names only the fields it changes.
  int colour_type = 0;
  int colour_bits = 8;
  int mattes = 0;
  int matte_type = 0;
  int matte_bits = 8;
  int auxes = 0;
  int aux_type = 0;
  int aux_bits = 8;
};

std::string RlaHeader(const RlaGroups& g) {
  std::string header(740, '\0');
  // Stores 16 bits with the high byte first. A negative count keeps its two's complement bits:
  // -22013 becomes the bytes AA 03.
  const auto put = [&](std::size_t at, int value) {
    header[at] = static_cast<char>(value >> 8);
    header[at + 1] = static_cast<char>(value & 0xFF);
  };
  put(18, g.colour_type);
  put(20, 3);
  put(22, g.mattes);
  put(24, g.auxes);
  put(658, g.colour_bits);
  put(660, g.matte_type);
  put(662, g.matte_bits);
  put(664, g.aux_type);
  put(666, g.aux_bits);
  return header;
}

// A matte or auxiliary group counts only when its count is not 0, and a negative count is not 0.
// Zero bits are a fault for those groups but not for colour. The header cut to 700 bytes still
// holds colour type 3 at byte 18, yet no fault is expected of it.
TEST(ImageOpen, AnRlaChannelGroupItsReaderCannotDecodeIsAFaultWhereTheReaderLooksAtIt) {
  const struct {
    const char* what;
    std::string header;
    bool fault;
  } cases[] = {
      {"bytes, words, double words and floats",
       RlaHeader({.mattes = 1, .matte_type = 1, .auxes = 1, .aux_type = 2}), false},
      {"float colour", RlaHeader({.colour_type = 4, .colour_bits = 32}), false},
      {"colour of 0 bits, read as 8", RlaHeader({.colour_bits = 0}), false},
      {"colour type 3", RlaHeader({.colour_type = 3}), true},
      {"matte type 3 without mattes", RlaHeader({.matte_type = 3}), false},
      {"matte type 3", RlaHeader({.mattes = 1, .matte_type = 3}), true},
      {"matte type 3 of a negative count", RlaHeader({.mattes = -22013, .matte_type = 3}), true},
      {"auxiliaries of 0 bits and a negative count", RlaHeader({.auxes = -1, .aux_bits = 0}), true},
      {"auxiliary type 3 without auxiliaries", RlaHeader({.aux_type = 3}), false},
      {"auxiliary type 3", RlaHeader({.auxes = 2, .aux_type = 3}), true},
      {"mattes of 0 bits", RlaHeader({.mattes = 1, .matte_bits = 0}), true},
      {"auxiliaries of 0 bits", RlaHeader({.auxes = 2, .aux_bits = 0}), true},
      {"0 bits of no auxiliaries", RlaHeader({.aux_bits = 0}), false},
      {"a header cut short", RlaHeader({.colour_type = 3}).substr(0, 700), false},
  };
  for (const auto& c : cases) {
    std::istringstream stream(c.header);
    EXPECT_EQ(!RlaChannelGroupFault(stream).empty(), c.fault) << c.what;
  }
}

// The start of a BMP: its file header and an information header of header_size bytes.
std::string BmpStart(int header_size, int depth, int compression) {
  // 54 bytes are the 14-byte file header and the first 40 bytes of the information header, which
  // reach past depth and compression even when header_size says 124.
  std::string start(54, '\0');
  start[0] = 'B';
  start[1] = 'M';
  // These fields are little-endian and the values stay below 128, so setting the low byte is
  // enough.
  start[14] = static_cast<char>(header_size);
  start[28] = static_cast<char>(depth);
  start[30] = static_cast<char>(compression);
  return start;
}

// Compression 1 is RLE8 and belongs to 8 bits, 2 is RLE4 and belongs to 4. The start cut to 30
// bytes keeps the depth at 28 but loses the compression at 30, so there is nothing to judge.
TEST(ImageOpen, BmpRunLengthsAreAFaultAtAnyDepthButTheirOwn) {
  const struct {
    const char* what;
    std::string start;
    bool fault;
  } cases[] = {
      {"RLE8 at 8 bits", BmpStart(40, 8, 1), false},
      {"RLE4 at 4 bits", BmpStart(124, 4, 2), false},
      {"uncompressed 24 bits", BmpStart(40, 24, 0), false},
      {"RLE8 at 24 bits", BmpStart(40, 24, 1), true},
      {"RLE4 at 32 bits, version 5 header", BmpStart(124, 32, 2), true},
      {"RLE8 at 4 bits", BmpStart(40, 4, 1), true},
      {"an OS/2 header, which has no compression", BmpStart(12, 24, 1), false},
      {"a header cut short", BmpStart(40, 24, 1).substr(0, 30), false},
  };
  for (const auto& c : cases) {
    std::istringstream stream(c.start);
    EXPECT_EQ(!BmpRleDepthFault(stream).empty(), c.fault) << c.what;
  }
}

// A file the library writes, read back; then the same file with one byte changed, refused on
// one line before its reader (which would stop the process or read outside its memory) sees it.
TEST(ImageOpen, TheRendererRefusesDamageTheReaderWouldNotSurvive) {
  const struct {
    const char* written;
    const char* damaged;
    std::size_t at;
    char value;
    const char* why;
  } cases[] = {
      {"good.rla", "bad.rla", 19, 3, "its colour channel type is 3, which RLA does not have"},
      // RLE8 at the 24 or 32 bits a pixel the file was written at; .dib is a BMP too.
      {"good.bmp", "bad.dib", 30, 1, "its run-length compression (RLE8) is given"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    WriteFrameFile(simhost::World(4, 3, PF_PixelFormat_ARGB32), folder / c.written);
    EXPECT_EQ(ReadImageFile(folder / c.written).width(), 4) << c.written;
    std::string bytes = Bytes(folder / c.written);
    // The byte must be 0 beforehand, or the offset is not the field the case means. Byte 19 is the
    // low half of the RLA colour type at 18, so 3 there makes the type 3.
    ASSERT_EQ(bytes.at(c.at), 0) << c.written;
    bytes[c.at] = c.value;
    Write(folder / c.damaged, bytes);
    try {
      ReadImageFile(folder / c.damaged);
      ADD_FAILURE() << c.damaged << " was read";
    } catch (const RunError& error) {
      const std::string what = error.what();
      // rfind from position 0 can match only at the start, so this is a prefix test: the text
      // after the reason may vary.
      EXPECT_EQ(what.rfind("cannot read input \"" + folder / c.damaged + "\": " + c.why, 0), 0u)
          << what;
    }
  }
}

}  // namespace
}  // namespace plinket
