#include "renderer/image_io/file_frame_rate.h"

#include <OpenImageIO/strutil.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "renderer/base/run_failure.h"
#include "renderer/frames/frame_pattern.h"
#include "renderer/frames/sequence_on_disk.h"
#include "renderer/image_io/image_header.h"
#include "renderer/image_io/library_messages.h"

namespace plinket {

namespace {

constexpr const char* kFramesPerSecond = "FramesPerSecond";
// A DPX's film header holds the original's rate, its television header the signal's.
constexpr const char* kDpxRates[] = {"dpx:FrameRate", "dpx:TemporalFrameRate"};

std::optional<FrameRate> RateOf(const std::string& text) {
  try {
    return ParseFrameRate(text);
  } catch (const UsageError&) {
    return std::nullopt;
  }
}

// A decimal rate as the file shows it, six digits at most, which ParseFrameRate takes the way
// --fps takes it (23.976 as 24000/1001).
std::optional<FrameRate> DecimalRate(float value) {
  if (!std::isfinite(value) || value <= 0) {
    return std::nullopt;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
  return RateOf(text);
}

}  // namespace

std::optional<FrameRate> FileFrameRate(const OIIO::ImageSpec& header) {
  if (const OIIO::ParamValue* rate = header.find_attribute(kFramesPerSecond)) {
    if (rate->type() == OIIO::TypeRational) {
      const int* ratio = static_cast<const int*>(rate->data());
      return RateOf(std::to_string(ratio[0]) + "/" + std::to_string(ratio[1]));
    }
    // A format that keeps attributes as text (PNG) gives the ratio back as "24/1".
    if (rate->type() == OIIO::TypeString) {
      return RateOf(header.get_string_attribute(kFramesPerSecond));
    }
    return DecimalRate(header.get_float_attribute(kFramesPerSecond));
  }
  for (const char* name : kDpxRates) {
    if (header.find_attribute(name) != nullptr) {
      if (const auto rate = DecimalRate(header.get_float_attribute(name))) {
        return rate;
      }
    }
  }
  return std::nullopt;
}

std::optional<FrameRate> InputFrameRate(const std::optional<std::string>& input,
                                        std::optional<std::int64_t> first_frame) {
  if (!input) {
    return std::nullopt;
  }
  try {
    std::string path = *input;
    std::error_code error;
    if (!std::filesystem::exists(path, error) && LooksLikePattern(path)) {
      const FramePattern pattern = FramePattern::Parse(path, "input sequence");
      path = pattern.PathFor(first_frame ? *first_frame : FramesOnDisk(pattern).First());
    }
    if (!std::filesystem::is_regular_file(path, error)) {
      return std::nullopt;
    }
    // A damaged file's reader may print its own lines; the read that follows reports them.
    LibraryMessages quiet;
    const OIIO::ImageSpec header = ReadHeader(path);
    quiet.Finish();
    return FileFrameRate(header);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void StateFrameRate(OIIO::ImageSpec& header, const std::string& format, const FrameRate& rate) {
  if (format == "openexr" || header.find_attribute(kFramesPerSecond) != nullptr) {
    const int ratio[2] = {static_cast<int>(rate.time_scale), rate.time_step};
    header.attribute(kFramesPerSecond, OIIO::TypeRational, ratio);
  }
  for (const char* name : kDpxRates) {
    if ((format == "dpx" && name == kDpxRates[0]) || header.find_attribute(name) != nullptr) {
      header.attribute(name, static_cast<float>(rate.FramesPerSecond()));
    }
  }
}

}  // namespace plinket
