#include "renderer/file_guards/rla_channel_groups.h"

#include <array>
#include <cstddef>

namespace plinket {

namespace {

// The header's 740 bytes, big-endian; the offsets of the fields read here.
constexpr std::size_t kHeaderSize = 740;
constexpr std::size_t kColourType = 18;
constexpr std::size_t kMatteCount = 22;
constexpr std::size_t kAuxCount = 24;
constexpr std::size_t kMatteType = 660;
constexpr std::size_t kMatteBits = 662;
constexpr std::size_t kAuxType = 664;
constexpr std::size_t kAuxBits = 666;
constexpr int kMissingType = 3;

}  // namespace

std::string RlaChannelGroupFault(std::istream& file) {
  std::array<char, kHeaderSize> header{};
  if (!file.read(header.data(), header.size())) {
    return {};  // the reader refuses a short header itself
  }
  const auto field = [&](std::size_t at) {
    return static_cast<int>(static_cast<short>(static_cast<unsigned char>(header[at]) << 8 |
                                               static_cast<unsigned char>(header[at + 1])));
  };
  // The colour type is looked at even with no colour channels, and colour of 0 bits is taken
  // as 8. Matte and auxiliary types are looked at whenever their count is not 0, before the
  // reader refuses a negative count; refusing such a group here for 0 bits loses nothing.
  const struct {
    const char* group;
    int type;
    bool used;
    bool no_bits;
  } groups[] = {
      {"colour", field(kColourType), true, false},
      {"matte", field(kMatteType), field(kMatteCount) != 0, field(kMatteBits) == 0},
      {"auxiliary", field(kAuxType), field(kAuxCount) != 0, field(kAuxBits) == 0},
  };
  for (const auto& g : groups) {
    if (g.used && g.type == kMissingType) {
      return "its " + std::string(g.group) + " channel type is 3, which RLA does not have";
    }
    if (g.used && g.no_bits) {
      return "its " + std::string(g.group) + " channels have 0 bits";
    }
  }
  return {};
}

}  // namespace plinket
