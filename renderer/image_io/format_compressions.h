// The compressions the image library's writers take, for the formats where the choice matters,
// by the output's extension, with the range of the quality each takes after ':'. Other formats
// pass NAME[:QUALITY] to the library unchecked.
#pragma once

#include <optional>
#include <string>

namespace plinket {

struct FormatCompressions {
  const char* extensions;  // space-separated
  const char* names;       // ", "-separated, as listed to the user
  int lowest_quality;
  int highest_quality;
};

// The compressions of the output's format (by its extension), or null when they are not listed
// here.
const FormatCompressions* CompressionsOf(const std::string& output);

// Whether the output's format (by its extension) has the compression of this name; none when
// the format's compressions are not listed here, and go to its writer unchecked.
std::optional<bool> TakesCompression(const std::string& name, const std::string& output);

}  // namespace plinket
