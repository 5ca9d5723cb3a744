// The plug-in property list through which the host registers the effect: its kind, name,
// category, entry point, version, global flags and match name. Little-endian; every four-character
// code is stored as a 32-bit number, so its characters appear reversed in the byte stream. Built
// at compile time from the identity constants that global set-up answers with, so the list and
// the set-up cannot disagree. The Windows resource script carries the same bytes; on other
// systems the module carries them in a section of their own.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "hostapi/pf_basic.h"
#include "resources/effect_identity.h"

namespace pipl {

// Where a module built for an ELF system carries the list (a macro, as the section attribute
// takes only a literal).
#define PLINKET_PIPL_SECTION ".plinket_pipl"
inline constexpr char kSectionName[] = PLINKET_PIPL_SECTION;
// Where the Windows module carries it.
inline constexpr char kResourceType[] = "PIPL";
inline constexpr A_u_short kResourceId = 16000;
inline constexpr A_u_short kResourceLanguage = 1033;

inline constexpr A_u_short kPiplVersionMajor = 2;
inline constexpr A_u_short kPiplVersionMinor = 0;
inline constexpr A_u_short kEffectApiMajor = 13;
inline constexpr A_u_short kEffectApiMinor = 0;

constexpr A_u_long FourCC(const char (&code)[5]) {
  return (static_cast<A_u_long>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<A_u_long>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<A_u_long>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<A_u_long>(static_cast<unsigned char>(code[3]));
}

// Writes the list into out when it is given; always returns the list's size, so the same code
// both sizes and fills the array.
constexpr std::size_t WriteList(unsigned char* out) {
  std::size_t at = 0;
  const auto put8 = [&](unsigned value) {
    if (out != nullptr) {
      out[at] = static_cast<unsigned char>(value & 0xFF);
    }
    ++at;
  };
  const auto put16 = [&](A_u_long value) {
    put8(value);
    put8(value >> 8);
  };
  const auto put32 = [&](A_u_long value) {
    put16(value & 0xFFFF);
    put16(value >> 16);
  };
  const auto round_up_4 = [](std::size_t n) { return (n + 3) / 4 * 4; };
  // A property's header, then its data, written by body, padded with zeros to a multiple of 4
  // bytes (the 10-byte list header leaves properties themselves unaligned).
  A_u_long property_count = 0;
  const auto property = [&](A_u_long key, std::size_t length, const auto& body) {
    ++property_count;
    put32(FourCC("8BIM"));
    put32(key);
    put32(0);
    put32(static_cast<A_u_long>(length));
    const std::size_t start = at;
    body();
    while (at < start + round_up_4(length)) {
      put8(0);
    }
  };
  const auto pascal_property = [&](A_u_long key, std::string_view text) {
    property(key, round_up_4(1 + text.size()), [&] {
      put8(static_cast<unsigned>(text.size()));
      for (const char c : text) {
        put8(static_cast<unsigned char>(c));
      }
    });
  };
  const auto word_property = [&](A_u_long key, A_u_long value) {
    property(key, 4, [&] { put32(value); });
  };

  constexpr std::size_t kCountAt = 6;
  put16(1);
  put32(0);
  put32(0);  // the property count, filled in once the properties are written
  property(FourCC("kind"), 4, [&] { put32(FourCC("eFKT")); });
  pascal_property(FourCC("name"), identity::kEffectName);
  pascal_property(FourCC("catg"), identity::kCategory);
  {
    const std::string_view entry = identity::kEntryPointName;
    property(FourCC("8664"), round_up_4(entry.size() + 1), [&] {
      for (const char c : entry) {
        put8(static_cast<unsigned char>(c));
      }
      put8(0);
    });
  }
  property(FourCC("ePVR"), 4, [&] {
    put16(kPiplVersionMajor);
    put16(kPiplVersionMinor);
  });
  property(FourCC("eSVR"), 4, [&] {
    put16(kEffectApiMajor);
    put16(kEffectApiMinor);
  });
  word_property(FourCC("eVER"), identity::kEffectVersion);
  property(FourCC("eINF"), 2, [&] { put16(0); });
  word_property(FourCC("eGLO"), static_cast<A_u_long>(identity::kGlobalOutFlags));
  word_property(FourCC("eGL2"), static_cast<A_u_long>(identity::kGlobalOutFlags2));
  pascal_property(FourCC("eMNA"), identity::kMatchName);
  word_property(FourCC("aeFL"), 0);
  if (out != nullptr) {
    for (std::size_t i = 0; i < 4; ++i) {
      out[kCountAt + i] = static_cast<unsigned char>((property_count >> (8 * i)) & 0xFF);
    }
  }
  return at;
}

inline constexpr std::size_t kSize = WriteList(nullptr);

constexpr std::array<unsigned char, kSize> Bytes() {
  std::array<unsigned char, kSize> bytes{};
  WriteList(bytes.data());
  return bytes;
}

}  // namespace pipl
