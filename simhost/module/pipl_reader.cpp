/*
 * Turns the bytes of a property list into a PiplInfo in one forward pass, and unpacks packed
 * effect versions. ParsePipl wraps the bytes in a bounds-checked Reader, reads the fixed header,
 * then steps from property to property, letting the four-character key choose how the data is
 * decoded. A property's whole data range is checked before it is decoded, which is what lets the
 * string helpers work on plain pointers. The bytes are only borrowed for the call; strings in the
 * result are copies.
 */
#include "simhost/module/pipl_reader.h"

#include <string_view>

namespace simhost {
namespace {

// The first character goes into the highest byte: Code("kind") is 0x6B696E64, stored in the
// little-endian list as the bytes "dnik". Being constexpr, it can label the cases in ParsePipl.
constexpr A_u_long Code(std::string_view four) {
  return (static_cast<A_u_long>(static_cast<unsigned char>(four[0])) << 24) |
         (static_cast<A_u_long>(static_cast<unsigned char>(four[1])) << 16) |
         (static_cast<A_u_long>(static_cast<unsigned char>(four[2])) << 8) |
         static_cast<A_u_long>(static_cast<unsigned char>(four[3]));
}

std::string CodeText(A_u_long code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    text.push_back(static_cast<char>((code >> shift) & 0xFF));
  }
  return text;
}

class Reader {
 public:
  Reader(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  A_u_long U16(std::size_t at) const {
    Need(at, 2);
    return static_cast<A_u_long>(bytes_[at]) | (static_cast<A_u_long>(bytes_[at + 1]) << 8);
  }
  A_u_long U32(std::size_t at) const {
    Need(at, 4);
    return static_cast<A_u_long>(bytes_[at]) | (static_cast<A_u_long>(bytes_[at + 1]) << 8) |
           (static_cast<A_u_long>(bytes_[at + 2]) << 16) |
           (static_cast<A_u_long>(bytes_[at + 3]) << 24);
  }
  // Comparing count with size_ - at, not at + count with size_, keeps a huge count from wrapping
  // past the check. With 20 bytes, a request for 16 at offset 10 exceeds the 10 left and throws.
  void Need(std::size_t at, std::size_t count) const {
    if (at > size_ || count > size_ - at) {
      throw PiplError("property list truncated: needs " + std::to_string(at + count) +
                      " bytes, has " + std::to_string(size_));
    }
  }
  // Checks nothing itself; the range must have passed Need first.
  const unsigned char* At(std::size_t at) const { return bytes_ + at; }

 private:
  const unsigned char* bytes_;
  std::size_t size_;
};

// The first data byte counts the characters after it. A property of 8 bytes holds at most 7, so a
// count of 8 throws; bytes beyond the count are ignored.
std::string PascalString(const Reader& reader, std::size_t at, std::size_t length, A_u_long key) {
  if (length < 1) {
    throw PiplError("property '" + CodeText(key) + "' holds no string");
  }
  const std::size_t count = *reader.At(at);
  if (count + 1 > length) {
    throw PiplError("string of property '" + CodeText(key) + "' is longer than the property");
  }
  return std::string(reinterpret_cast<const char*>(reader.At(at + 1)), count);
}

// Looks for the terminator within the property alone, so a missing one cannot pull in the next
// property's bytes. An empty property throws too.
std::string CString(const Reader& reader, std::size_t at, std::size_t length, A_u_long key) {
  const auto* begin = reinterpret_cast<const char*>(reader.At(at));
  const std::string_view text(begin, length);
  const std::size_t end = text.find('\0');
  if (end == std::string_view::npos) {
    throw PiplError("string of property '" + CodeText(key) + "' is not terminated");
  }
  return std::string(text.substr(0, end));
}

PiplVersion VersionPair(const Reader& reader, std::size_t at) {
  return {static_cast<A_u_short>(reader.U16(at)), static_cast<A_u_short>(reader.U16(at + 2))};
}

}  // namespace

// 557057 is 524288 + 32768 + 1, so it unpacks to version 1, subversion 1, build 1 and zero for the
// rest.
EffectVersion UnpackVersion(A_u_long packed) {
  return {packed >> 19, (packed >> 15) & 0xF, (packed >> 11) & 0xF, (packed >> 9) & 0x3,
          packed & 0x1FF};
}

std::string PiplInfo::category() const {
  // Cuts at the first '=', so "key=a=b" gives "a=b".
  const std::size_t equals = category_key.find('=');
  return equals == std::string::npos ? category_key : category_key.substr(equals + 1);
}

PiplInfo ParsePipl(const unsigned char* bytes, std::size_t size) {
  const Reader reader(bytes, size);
  constexpr std::size_t kHeaderSize = 10;
  constexpr std::size_t kPropertyHeaderSize = 16;
  if (const A_u_long version = reader.U16(0); version != 1) {
    throw PiplError("property list of version " + std::to_string(version) + ", expected 1");
  }
  PiplInfo info;
  info.property_count = static_cast<A_long>(reader.U32(6));
  // Presence is tracked apart from the text, so an empty name still counts as given.
  bool has_kind = false;
  bool has_name = false;
  bool has_entry = false;
  std::size_t at = kHeaderSize;
  for (A_long i = 0; i < info.property_count; ++i) {
    reader.Need(at, kPropertyHeaderSize);
    const A_u_long key = reader.U32(at + 4);
    const std::size_t length = reader.U32(at + 12);
    const std::size_t data = at + kPropertyHeaderSize;
    reader.Need(data, length);
    const auto word = [&] {
      if (length < 4) {
        throw PiplError("property '" + CodeText(key) + "' is shorter than 4 bytes");
      }
      return reader.U32(data);
    };
    switch (key) {
      case Code("kind"):
        info.kind = CodeText(word());
        has_kind = true;
        break;
      case Code("name"):
        info.name = PascalString(reader, data, length, key);
        has_name = true;
        break;
      case Code("catg"):
        info.category_key = PascalString(reader, data, length, key);
        break;
      case Code("eMNA"):
        info.match_name = PascalString(reader, data, length, key);
        break;
      case Code("8664"):
        info.entry_point = CString(reader, data, length, key);
        has_entry = true;
        break;
      case Code("ePVR"):
        // Called for its length check alone; the value is then read as two 16-bit halves.
        word();
        info.pipl_version = VersionPair(reader, data);
        break;
      case Code("eSVR"):
        word();
        info.effect_api_version = VersionPair(reader, data);
        break;
      case Code("eVER"):
        info.version = word();
        break;
      case Code("eINF"):
        info.info_flags = static_cast<A_long>(length >= 4 ? reader.U32(data) : reader.U16(data));
        break;
      case Code("eGLO"):
        info.out_flags = static_cast<A_long>(word());
        break;
      case Code("eGL2"):
        info.out_flags2 = static_cast<A_long>(word());
        break;
      default:
        break;
    }
    // Data is padded to a multiple of 4: data at 26 with length 5 puts the next property at 34.
    // Padding may be absent after the last property, as the new offset is checked only when
    // another one follows.
    at = data + (length + 3) / 4 * 4;
  }
  if (!has_kind || !has_name || !has_entry) {
    throw PiplError(std::string("property list has no ") + (!has_kind   ? "'kind'"
                                                            : !has_name ? "'name'"
                                                                        : "'8664' entry point"));
  }
  return info;
}

}  // namespace simhost
