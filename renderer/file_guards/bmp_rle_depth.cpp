#include "renderer/file_guards/bmp_rle_depth.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace plinket {

namespace {

// The file header (14 bytes), then the information header, whose size comes first: from 40
// bytes on it holds the compression after the depth. Little-endian.
constexpr std::size_t kInfoSize = 14;
constexpr std::size_t kDepth = 28;
constexpr std::size_t kCompression = 30;
constexpr std::size_t kRead = 34;
constexpr std::uint32_t kSmallestWithCompression = 40;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;

}  // namespace

std::string BmpRleDepthFault(std::istream& file) {
  std::array<unsigned char, kRead> header{};
  if (!file.read(reinterpret_cast<char*>(header.data()), header.size()) || header[0] != 'B' ||
      header[1] != 'M') {
    return {};  // the reader refuses it itself
  }
  const auto field = [&](std::size_t at, std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = bytes; i-- > 0;) {
      value = value << 8 | header[at + i];
    }
    return value;
  };
  if (field(kInfoSize, 4) < kSmallestWithCompression) {
    return {};
  }
  const std::uint32_t compression = field(kCompression, 4);
  const std::uint32_t depth = field(kDepth, 2);
  if ((compression == kRle8 && depth != 8) || (compression == kRle4 && depth != 4)) {
    return "its run-length compression (RLE" + std::to_string(compression == kRle8 ? 8 : 4) +
           ") is given " + std::to_string(depth) + " bits a pixel";
  }
  return {};
}

}  // namespace plinket
