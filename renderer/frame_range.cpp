#include "renderer/frame_range.h"

#include <algorithm>
#include <cmath>

#include "renderer/number_text.h"
#include "renderer/run_failure.h"

namespace plinket {

namespace {

// Frame numbers stay well inside the host's 32-bit clock at any sensible rate.
constexpr std::int64_t kMaxFrame = 10'000'000;

std::int64_t FrameNumber(std::string_view text, const std::string& option) {
  const auto value = ParseInteger(text);
  if (!value) {
    throw UsageError(option + " is not a frame number or range (expected e.g. 12 or 0-89)");
  }
  if (*value < 0 || *value > kMaxFrame) {
    throw UsageError(option + ": frame numbers run from 0 to " + std::to_string(kMaxFrame));
  }
  return *value;
}

FrameRange FromDuration(const std::string& text, const FrameRate& rate) {
  const std::string option = "--duration " + text;
  const auto seconds = ParseNumber(text);
  if (!seconds) {
    throw UsageError(option + " is not a number of seconds");
  }
  // Frames whose start lies before the end of the duration, so 3 s at 29.97 is 90 frames.
  const double frames = *seconds * rate.time_scale / rate.time_step;
  if (!(frames > 0)) {
    throw UsageError(option + " holds no frame");
  }
  if (frames > kMaxFrame) {
    throw UsageError(option + " is longer than " + std::to_string(kMaxFrame) + " frames");
  }
  // Frame 0 starts at 0, within any positive duration, however short: the tolerance for the
  // rounding of the rate must not leave the run with no frame at all.
  const auto count = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(frames - 1e-9)));
  return FrameRange{0, count - 1};
}

}  // namespace

FrameRange ParseFrameRange(const FrameRangeText& text, const FrameRate& rate) {
  const int given = (text.frame ? 1 : 0) + (text.frames ? 1 : 0) + (text.duration ? 1 : 0);
  if (given > 1) {
    throw UsageError("give only one of --frame, --frames and --duration");
  }
  if (text.frame) {
    const std::int64_t frame = FrameNumber(*text.frame, "--frame " + *text.frame);
    return FrameRange{frame, frame};
  }
  if (text.frames) {
    const std::string option = "--frames " + *text.frames;
    const std::string& range = *text.frames;
    // The separator is the first '-' after the first character, so "-" alone or "-3" fail.
    const std::size_t dash = range.find('-', 1);
    if (dash == std::string::npos) {
      throw UsageError(option + " is not a range (expected FIRST-LAST, e.g. 0-89)");
    }
    const std::int64_t first = FrameNumber(range.substr(0, dash), option);
    const std::int64_t last = FrameNumber(range.substr(dash + 1), option);
    if (last < first) {
      throw UsageError(option + " is reversed: the last frame comes before the first");
    }
    return FrameRange{first, last};
  }
  // Without a choice, three seconds from frame 0.
  return FromDuration(text.duration.value_or("3"), rate);
}

}  // namespace plinket
