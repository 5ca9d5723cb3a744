#include "renderer/file_guards/jpeg_iptc_block.h"

#include <cstddef>
#include <string_view>

namespace plinket {

namespace {

constexpr int kStartOfImage = 0xD8;
constexpr int kEndOfImage = 0xD9;
constexpr int kStartOfScan = 0xDA;
constexpr int kPhotoshopSegment = 0xED;  // APP13
// The block is found the way the library finds it: the segment's name with its zero, the first
// resource's signature and id, then 4 bytes passed over and the block's size in 2.
constexpr std::string_view kSignature{"Photoshop 3.0\0008BIM", 18};
constexpr int kIptcResource = 0x0404;
constexpr std::size_t kBlockStart = 26;

int Byte(std::string_view data, std::size_t at) {
  return static_cast<unsigned char>(data[at]);
}

std::string SegmentFault(std::string_view data) {
  const std::string cut_short =
      "its IPTC segment is cut short (" + std::to_string(data.size()) + " bytes)";
  // The library compares name and signature byte by byte until one differs, so a segment that
  // ends inside a matching prefix has it read past the end.
  for (std::size_t i = 0; i < kSignature.size(); ++i) {
    if (i >= data.size()) {
      return cut_short;
    }
    if (data[i] != kSignature[i]) {
      return {};
    }
  }
  if (data.size() < kSignature.size() + 2) {
    return cut_short;
  }
  if ((Byte(data, 18) << 8 | Byte(data, 19)) != kIptcResource) {
    return {};
  }
  if (data.size() < kBlockStart) {
    return cut_short;
  }
  const std::size_t claimed = static_cast<std::size_t>(Byte(data, 24) << 8 | Byte(data, 25));
  if (claimed > data.size() - kBlockStart) {
    return "its IPTC block claims " + std::to_string(claimed) + " bytes where its segment holds " +
           std::to_string(data.size() - kBlockStart);
  }
  return {};
}

// The next marker's code as the JPEG library finds it: stray bytes before an 0xFF, 0xFF 0x00
// pairs and fill bytes of 0xFF are passed over. EOF at the end of the stream.
int NextMarker(std::istream& file) {
  for (;;) {
    int c = file.get();
    while (c != EOF && c != 0xFF) {
      c = file.get();
    }
    do {
      c = file.get();
    } while (c == 0xFF);
    if (c != 0) {
      return c;
    }
  }
}

bool StandsAlone(int marker) {
  // The restart markers, TEM and a repeated start of image carry no length.
  return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == kStartOfImage;
}

}  // namespace

std::string IptcBlockFault(std::istream& file) {
  if (file.get() != 0xFF || file.get() != kStartOfImage) {
    return {};
  }
  // Every segment up to the scan, as the library reads them before it looks at any metadata.
  // Markers it would refuse are walked over too: a file refused either way loses nothing.
  for (;;) {
    const int marker = NextMarker(file);
    if (marker == EOF || marker == kStartOfScan || marker == kEndOfImage) {
      return {};
    }
    if (StandsAlone(marker)) {
      continue;
    }
    const int high = file.get();
    const int low = file.get();
    if (low == EOF) {
      return {};
    }
    const int length = (high << 8 | low) - 2;  // the length counts its own 2 bytes
    if (length <= 0) {
      continue;
    }
    if (marker != kPhotoshopSegment) {
      file.ignore(length);
      continue;
    }
    // What a file cut short holds of the segment is all the library could have kept of it.
    std::string data(static_cast<std::size_t>(length), '\0');
    file.read(data.data(), length);
    data.resize(static_cast<std::size_t>(file.gcount()));
    if (std::string fault = SegmentFault(data); !fault.empty()) {
      return fault;
    }
  }
}

}  // namespace plinket
