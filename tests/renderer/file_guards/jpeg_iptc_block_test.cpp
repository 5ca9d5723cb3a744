// JPEGs whose IPTC block claims more than its segment holds are refused before the image
// library reads the block past the segment's end; every other JPEG is read as before.
#include "renderer/file_guards/jpeg_iptc_block.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "renderer/base/run_failure.h"
#include "renderer/image_io/image_files.h"
#include "renderer/image_io/image_header.h"
#include "renderer/support/plinket_process.h"

namespace plinket {
namespace {

using plinket_testing::ScratchFolder;
using namespace std::string_literals;

// The big-endian length counts its own two bytes but not the marker: "made here" is 9 bytes, so 11
// is written as 00 0B. Two bytes hold at most 65535, so data must stay within 65533 bytes.
std::string Segment(int marker, const std::string& data) {
  const std::size_t length = data.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)} +
         data;
}

// A Photoshop segment whose first resource has id and claims block_size bytes, followed by
// the bytes it really holds.
std::string Photoshop(int id, int block_size, const std::string& held) {
  // The s suffix keeps the zero byte after "3.0", and the three octal digits of \000 stop before
  // the 8 of "8BIM". The four zeros are an empty padded name and the high half of a four-byte
  // size, so block_size must fit in 16 bits. The header comes to 14 + 4 + 2 + 4 + 2 = 26 bytes
  // before held.
  return "Photoshop 3.0\0008BIM"s + static_cast<char>(id >> 8) + static_cast<char>(id & 0xFF) +
         std::string(4, '\0') + static_cast<char>(block_size >> 8) +
         static_cast<char>(block_size & 0xFF) + held;
}

const std::string kStart = "\xFF\xD8";
// A bare marker with no length or scan data: the files that end with it go only to the check, not
// to a decoder.
const std::string kScan = "\xFF\xDA";
// One IPTC record: the object name, 3 bytes.
const std::string kRecord =
    "\x1C\x02\x05\x00\x03"
    "abc"s;

// An empty result means no fault was found.
std::string FaultOf(const std::string& bytes) {
  std::istringstream stream(bytes);
  return IptcBlockFault(stream);
}

TEST(JpegIptcBlock, OnlyABlockPastItsSegmentIsAFault) {
  const std::string comment = Segment(0xFE, "made here");
  // kRecord is 8 bytes, so a claim of 8 just fits and 9 is one too many. Cutting the header at 22
  // bytes drops its size field; cutting the segment at 30 keeps its 4 bytes and the 26-byte header
  // but none of the block. In the fill-byte row, substr(1) drops the segment's own FF because the
  // last fill byte serves as it.
  const struct {
    const char* what;
    std::string file;
    bool fault;
  } cases[] = {
      {"no Photoshop segment", kStart + comment + kScan, false},
      {"a block that fills its segment",
       kStart + Segment(0xED, Photoshop(0x0404, 8, kRecord)) + kScan, false},
      {"a block one byte past its segment",
       kStart + comment + Segment(0xED, Photoshop(0x0404, 9, kRecord)) + kScan, true},
      {"a large block as the second segment of two",
       kStart + Segment(0xED, Photoshop(0x0404, 8, kRecord)) +
           Segment(0xED, Photoshop(0x0404, 4096, kRecord)) + kScan,
       true},
      {"a first resource that is not IPTC",
       kStart + Segment(0xED, Photoshop(0x03ED, 4096, "")) + kScan, false},
      {"another program's segment",
       kStart + Segment(0xED, "Photoshop 2.5" + std::string(40, '\x7F')) + kScan, false},
      {"a name without its zero", kStart + Segment(0xED, "Photoshop 3.0") + kScan, true},
      {"a header cut short", kStart + Segment(0xED, Photoshop(0x0404, 0, "").substr(0, 22)) + kScan,
       true},
      {"stray and fill bytes before the marker",
       kStart +
           "junk\xFF\x00"
           "\xFF\xFF"s +
           Segment(0xED, Photoshop(0x0404, 4096, "")).substr(1) + kScan,
       true},
      {"a file cut short inside the segment",
       kStart + Segment(0xED, Photoshop(0x0404, 8, kRecord)).substr(0, 30), true},
      {"past the start of the scan",
       kStart + Segment(0xDA, "\x01\x01\x00\x3F\x00"s) + Segment(0xED, Photoshop(0x0404, 4096, "")),
       false},
      {"not a JPEG", "\x89PNG" + Segment(0xED, Photoshop(0x0404, 4096, "")), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!FaultOf(c.file).empty(), c.fault) << c.what << ": " << FaultOf(c.file);
  }
  // 4096 is 10 00 in bytes, so the high size byte must be read; the 8 counts only what follows the
  // 26-byte header.
  EXPECT_EQ(FaultOf(kStart + Segment(0xED, Photoshop(0x0404, 4096, kRecord)) + kScan),
            "its IPTC block claims 4096 bytes where its segment holds 8");
}

// A real JPEG with a Photoshop segment put in after its start of image.
std::string JpegWith(const ScratchFolder& folder, const std::string& name,
                     const std::string& photoshop) {
  const std::string plain = folder / "plain.jpg";
  WriteFrameFile(simhost::World(8, 6, PF_PixelFormat_ARGB32), plain);
  std::ifstream in(plain, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // Offset 2 is just past FF D8; the segments behind it can shift because each carries its own
  // length and no file position.
  bytes.insert(2, Segment(0xED, photoshop));
  const std::string path = folder / name;
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(JpegIptcBlock, TheRendererRefusesAnOverlongBlockAndReadsAGoodOne) {
  ScratchFolder folder;
  const std::string good = JpegWith(folder, "good.jpg", Photoshop(0x0404, 8, kRecord));
  EXPECT_EQ(ReadImageFile(good).width(), 8);
  // Finding the name shows that the library really parses the inserted segment, so the refusal
  // below comes from the block's size and not from a segment built wrongly.
  EXPECT_EQ(ReadHeader(good).get_string_attribute("IPTC:ObjectName"), "abc");

  // Without the check the image library copies 64 bytes from a segment that holds 8.
  const std::string bad = JpegWith(folder, "bad.jpg",
                                   Photoshop(0x0404, 4096,
                                             "\x1C\x02\x05\x00\x40"
                                             "abc"s));
  try {
    ReadImageFile(bad);
    // Without this, a read that throws nothing would pass unnoticed.
    ADD_FAILURE() << "an overlong IPTC block was read";
  } catch (const RunError& error) {
    EXPECT_STREQ(error.what(), ("cannot read input \"" + bad +
                                "\": its IPTC block claims 4096 bytes where its segment holds 8")
                                   .c_str());
  }
  // The header reader reports the refusal as a width of 0 where ReadImageFile throws; an exception
  // here would fail the test.
  EXPECT_EQ(ReadHeader(bad).width, 0);
}

}  // namespace
}  // namespace plinket
