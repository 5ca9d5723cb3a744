// How input files reach the image library: by the reader their extension names and no other,
// and not at all when they hold damage a reader would not survive.
#include "renderer/image_open.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "renderer/bmp_rle_depth.h"
#include "renderer/image_files.h"
#include "renderer/plinket_process.h"
#include "renderer/rla_channel_type.h"
#include "renderer/run_failure.h"

namespace plinket {
namespace {

using plinket_testing::ScratchFolder;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ImageOpen, AFileIsReadOnlyByTheReaderItsExtensionNames) {
  ScratchFolder folder;
  WriteFrameFile(simhost::World(4, 3, PF_PixelFormat_ARGB32), folder / "frame.png");
  const std::string png = Bytes(folder / "frame.png");
  Write(folder / "upper.PNG", png);
  EXPECT_EQ(ReadImageFile(folder / "upper.PNG").width(), 4);
  for (const char* name : {"named.jpg", "unnamed", "named.weird"}) {
    Write(folder / name, png);
    std::string why;
    EXPECT_EQ(OpenImageInput(folder / name, why), nullptr) << name;
    EXPECT_FALSE(why.empty()) << name;
    EXPECT_THROW(ReadImageFile(folder / name), RunError) << name;
  }
}

// A 740-byte RLA header with the given channel types and counts.
std::string RlaHeader(int colour_type, int mattes, int matte_type, int auxes, int aux_type) {
  std::string header(740, '\0');
  const auto put = [&](std::size_t at, int value) {
    header[at] = static_cast<char>(value >> 8);
    header[at + 1] = static_cast<char>(value & 0xFF);
  };
  put(18, colour_type);
  put(20, 3);
  put(22, mattes);
  put(24, auxes);
  put(660, matte_type);
  put(664, aux_type);
  return header;
}

TEST(ImageOpen, AnRlaChannelTypeTheFormatLacksIsAFaultWhereTheReaderLooksAtIt) {
  const struct {
    const char* what;
    std::string header;
    bool fault;
  } cases[] = {
      {"bytes, words, double words and floats", RlaHeader(0, 1, 1, 1, 2), false},
      {"float colour", RlaHeader(4, 0, 0, 0, 0), false},
      {"colour type 3", RlaHeader(3, 0, 0, 0, 0), true},
      {"matte type 3 without mattes", RlaHeader(0, 0, 3, 0, 0), false},
      {"matte type 3", RlaHeader(0, 1, 3, 0, 0), true},
      {"auxiliary type 3 without auxiliaries", RlaHeader(0, 0, 0, 0, 3), false},
      {"auxiliary type 3", RlaHeader(0, 0, 0, 2, 3), true},
      {"a header cut short", RlaHeader(3, 0, 0, 0, 0).substr(0, 700), false},
  };
  for (const auto& c : cases) {
    std::istringstream stream(c.header);
    EXPECT_EQ(!RlaChannelTypeFault(stream).empty(), c.fault) << c.what;
  }
}

// The start of a BMP: its file header and an information header of header_size bytes.
std::string BmpStart(int header_size, int depth, int compression) {
  std::string start(54, '\0');
  start[0] = 'B';
  start[1] = 'M';
  start[14] = static_cast<char>(header_size);
  start[28] = static_cast<char>(depth);
  start[30] = static_cast<char>(compression);
  return start;
}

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
    ASSERT_EQ(bytes.at(c.at), 0) << c.written;
    bytes[c.at] = c.value;
    Write(folder / c.damaged, bytes);
    try {
      ReadImageFile(folder / c.damaged);
      ADD_FAILURE() << c.damaged << " was read";
    } catch (const RunError& error) {
      const std::string what = error.what();
      EXPECT_EQ(what.rfind("cannot read input \"" + folder / c.damaged + "\": " + c.why, 0), 0u)
          << what;
    }
  }
}

}  // namespace
}  // namespace plinket
