#include "simhost/pixels/byte_digest.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// Any one byte changed, anywhere in a run, changes the digest: in the words of the running sums,
// in a run's tail shorter than a word, and across the pieces a large run is read in.
TEST(ByteDigest, EveryChangedByteShows) {
  const std::size_t piece = std::size_t{1} << 18;
  struct Case {
    std::size_t size;
    std::vector<std::size_t> positions;  // empty: every byte
  };
  const Case cases[] = {
      {1, {}},
      {31, {}},
      {32, {}},
      {77, {}},
      {2 * piece + 13, {0, 7, 8, 31, piece - 1, piece, piece + 40, 2 * piece, 2 * piece + 12}},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes(c.size);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<unsigned char>(i * 37 + (i >> 8));
    }
    const std::uint64_t digest = simhost::DigestBytes(bytes.data(), bytes.size());
    EXPECT_EQ(simhost::DigestBytes(bytes.data(), bytes.size()), digest) << c.size;
    std::vector<std::size_t> positions = c.positions;
    for (std::size_t i = 0; positions.empty() && i < c.size; ++i) {
      positions.push_back(i);
    }
    for (const std::size_t at : positions) {
      for (const int flip : {0x01, 0x80, 0xFF}) {
        bytes[at] = static_cast<unsigned char>(bytes[at] ^ flip);
        EXPECT_NE(simhost::DigestBytes(bytes.data(), bytes.size()), digest)
            << "byte " << at << " of " << c.size << " xor " << flip;
        bytes[at] = static_cast<unsigned char>(bytes[at] ^ flip);
      }
    }
  }
  // A run's length counts too: one more zero byte is another run.
  const std::vector<unsigned char> zeros(65, 0);
  EXPECT_NE(simhost::DigestBytes(zeros.data(), 64), simhost::DigestBytes(zeros.data(), 65));
}

}  // namespace
