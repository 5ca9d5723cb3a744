/*
 * Turns the raw text of the file options into a FileSettings, stopping with a UsageError at the
 * first value that fails its check. CheckFileOptions goes through the options in turn, splitting
 * lists with NameList and handing the compression to CheckCompression. The output path matters
 * only for its format: it decides which bit depths and compressions are accepted.
 */
#include "renderer/cli/file_settings.h"

#include <OpenImageIO/strutil.h>

#include <cmath>
#include <filesystem>
#include <tuple>

#include "renderer/base/number_text.h"
#include "renderer/base/run_failure.h"
#include "renderer/image_io/format_compressions.h"
#include "renderer/image_io/input_storage.h"

namespace plinket {

namespace {

// Splits at commas and refuses any empty piece, so "R,,B", "R," and an empty text all throw.
// Spaces are kept: "R, G" gives "R" and " G".
std::vector<std::string> NameList(const std::string& text, const std::string& option) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // Without a further comma the count is huge, and substr cuts it to the rest of the text.
    const std::string name = text.substr(start, comma - start);
    if (name.empty()) {
      throw UsageError(option + " \"" + text + "\" holds an empty channel name");
    }
    names.push_back(name);
    if (comma == std::string::npos) {
      return names;
    }
    start = comma + 1;
  }
}

// "dwaa:45" splits into the name "dwaa" and the quality 45. The form is checked first, so a
// missing name or a quality of 4.5 is refused even for an output whose format is not known.
void CheckCompression(const std::string& text, const std::string& output) {
  const std::size_t colon = text.find(':');
  const std::string name = text.substr(0, colon);
  if (name.empty()) {
    throw UsageError("--compression \"" + text + "\" names no compression");
  }
  // Kept as the double typed until its range is known: 1e20 has no int.
  std::optional<double> quality;
  if (colon != std::string::npos) {
    quality = ParseNumber(Trim(std::string_view(text).substr(colon + 1)));
    if (!quality || *quality != std::trunc(*quality)) {
      throw UsageError("--compression \"" + text + "\": the quality after ':' is a whole number");
    }
  }
  const FormatCompressions* format = CompressionsOf(output);
  if (format == nullptr) {
    return;
  }
  // Only a definite no rejects the name; no answer lets it pass.
  if (!TakesCompression(name, output).value_or(true)) {
    const std::string extension =
        OIIO::Strutil::lower(std::filesystem::path(output).extension().string());
    throw UsageError("--compression \"" + text + "\": " + extension + " files take " +
                     format->names);
  }
  // Both ends of the range are allowed.
  if (quality && (*quality < format->lowest_quality || *quality > format->highest_quality)) {
    throw UsageError("--compression \"" + text + "\": the quality must lie in " +
                     std::to_string(format->lowest_quality) + " to " +
                     std::to_string(format->highest_quality));
  }
}

}  // namespace

FileSettings CheckFileOptions(const RawOptions& options, const std::string& output) {
  FileSettings settings;
  if (options.channels) {
    settings.channels = NameList(*options.channels, "--channels");
    if (settings.channels.size() > 4) {
      throw UsageError("--channels \"" + *options.channels +
                       "\" names more than four channels: colour (one grey or three) and alpha");
    }
  }
  if (options.output_channels) {
    settings.output_channels = NameList(*options.output_channels, "--output-channels");
  }
  // Each row pairs the typed text with the setting it fills. An option left out keeps its setting
  // unset, while one given as an empty string is an error.
  for (const auto& [text, target, option] :
       {std::tuple{&options.input_space, &settings.input_space, "--input-space"},
        std::tuple{&options.working_space, &settings.working_space, "--working-space"},
        std::tuple{&options.output_space, &settings.output_space, "--output-space"}}) {
    if (*text) {
      if ((*text)->empty()) {
        throw UsageError(std::string(option) + " needs a colour space's name");
      }
      *target = **text;
    }
  }
  if (options.data_type) {
    static const std::tuple<const char*, OIIO::TypeDesc::BASETYPE, int> kTypes[] = {
        {"uint8", OIIO::TypeDesc::UINT8, 0},    {"uint10", OIIO::TypeDesc::UINT16, 10},
        {"uint12", OIIO::TypeDesc::UINT16, 12}, {"uint16", OIIO::TypeDesc::UINT16, 0},
        {"half", OIIO::TypeDesc::HALF, 0},      {"float", OIIO::TypeDesc::FLOAT, 0}};
    // The names differ, so at most one row matches; data_type still unset afterwards means an
    // unknown name.
    for (const auto& [name, type, bits] : kTypes) {
      if (*options.data_type == name) {
        settings.data_type = OIIO::TypeDesc(type);
        settings.bits_per_sample = bits;
      }
    }
    if (!settings.data_type) {
      throw UsageError("--data-type \"" + *options.data_type +
                       "\" is not one of uint8, uint10, uint12, uint16, half, float");
    }
    // 10 and 12 bits are samples of a few formats only (DPX, TIFF); others would write 16.
    if (settings.bits_per_sample != 0 && !output.empty() &&
        !FormatHolds(output, *settings.data_type, settings.bits_per_sample)) {
      throw UsageError("--data-type " + *options.data_type + ": " +
                       OIIO::Strutil::lower(std::filesystem::path(output).extension().string()) +
                       " files hold no " + std::to_string(settings.bits_per_sample) +
                       "-bit channels (.dpx and .tif files do)");
    }
  }
  if (options.compression) {
    CheckCompression(*options.compression, output);
    // Stored as typed, with any ":quality" still attached; without the option it stays empty.
    settings.compression = *options.compression;
  }
  settings.strict_colour = options.strict_colour;
  settings.command_line = options.command_line;
  return settings;
}

}  // namespace plinket
