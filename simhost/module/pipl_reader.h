// Reading a plug-in property list as the host does to list an effect: the kind, the name, the
// category, the match name, the version, the global flags and the name of the entry point for
// 64-bit Windows (the '8664' property), which the host resolves instead of assuming one. The
// list is little-endian; four-character codes are 32-bit numbers, their characters reversed in
// the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "hostapi/pf_basic.h"

namespace simhost {

class PiplError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PiplVersion {
  A_u_short major = 0;
  A_u_short minor = 0;
};

// The parts of the packed effect version (out_data->my_version, the 'eVER' property).
struct EffectVersion {
  A_u_long version = 0;
  A_u_long subversion = 0;
  A_u_long bug_version = 0;
  A_u_long stage = 0;
  A_u_long build = 0;
};
EffectVersion UnpackVersion(A_u_long packed);

struct PiplInfo {
  std::string kind;  // "eFKT" for an effect
  std::string name;
  // As stored, a localisation key and the text after its '='; category() is what the host lists.
  std::string category_key;
  std::string match_name;
  std::string entry_point;
  PiplVersion pipl_version;
  PiplVersion effect_api_version;
  A_u_long version = 0;
  A_long info_flags = 0;
  A_long out_flags = 0;
  A_long out_flags2 = 0;
  A_long property_count = 0;

  std::string category() const;
};

// Parses a whole list. Throws PiplError naming what is malformed or missing: a list that is not
// version 1, a property that runs past the end, a string longer than its property, or a missing
// kind, name or entry point.
PiplInfo ParsePipl(const unsigned char* bytes, std::size_t size);

}  // namespace simhost
