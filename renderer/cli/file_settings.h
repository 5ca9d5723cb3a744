// The options that say how input files are taken and frames written, checked: the channels
// picked as colour and alpha, the colour spaces by name (resolved later, against the colour
// configuration), the frames' channels, data type and compression.
#pragma once

#include <OpenImageIO/typedesc.h>

#include <optional>
#include <string>
#include <vector>

#include "renderer/cli/command_line.h"

namespace plinket {

struct FileSettings {
  std::vector<std::string> channels;
  std::optional<std::string> input_space;
  std::optional<std::string> working_space;
  std::optional<std::string> output_space;
  std::vector<std::string> output_channels;
  std::optional<OIIO::TypeDesc> data_type;
  // uint10 and uint12: 10 or 12 bits of a uint16 type; 0 for all of the type's.
  int bits_per_sample = 0;
  std::string compression;
  bool strict_colour = false;
  std::string command_line;
};

// Throws UsageError for a malformed list, an unknown data type or one of bits the output's
// format does not hold (uint10 in PNG), or a compression that the output's format (by its
// extension; empty for none) does not have.
FileSettings CheckFileOptions(const RawOptions& options, const std::string& output);

}  // namespace plinket
