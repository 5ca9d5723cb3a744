/*
 * Reads a frame rate into an exact ratio of time_scale frames per time_step seconds and writes one
 * back as text. ParseFrameRate tries three fixed decimal spellings, then a fraction, then a
 * decimal number. The last two go through Reduced, which checks the values and brings the ratio to
 * lowest terms.
 */
#include "renderer/frames/frame_rate.h"

#include <cstdio>
#include <numeric>

#include "renderer/base/number_text.h"
#include "renderer/base/run_failure.h"

namespace plinket {

namespace {

// A host clock runs on 32-bit units; a few thousand frames per second is already absurd.
constexpr std::int64_t kMaxTimeScale = 1'000'000;

FrameRate Reduced(std::int64_t frames, std::int64_t seconds, std::string_view text) {
  if (frames <= 0 || seconds <= 0) {
    throw UsageError("--fps \"" + std::string(text) + "\" must be a positive rate");
  }
  const std::int64_t divisor = std::gcd(frames, seconds);
  frames /= divisor;
  seconds /= divisor;
  // Checked after the reduction, so 60000000/2000000 passes as 30/1. The limit also makes both
  // values fit the 32-bit fields.
  if (frames > kMaxTimeScale || seconds > kMaxTimeScale) {
    throw UsageError("--fps \"" + std::string(text) +
                     "\" is too fine a ratio for the host's clock");
  }
  return FrameRate{static_cast<std::uint32_t>(frames), static_cast<std::int32_t>(seconds)};
}

}  // namespace

std::string FrameRate::Describe() const {
  char text[64];
  if (time_step == 1) {
    std::snprintf(text, sizeof text, "%u", time_scale);
  } else {
    // Six significant digits round 30000/1001 to 29.97, so the exact ratio is added.
    std::snprintf(text, sizeof text, "%.6g (%u/%d)", FramesPerSecond(), time_scale, time_step);
  }
  return text;
}

FrameRate ParseFrameRate(std::string_view typed) {
  const std::string_view text = Trim(typed);
  // Compared before the decimal is read, which would make 2997/100 of it. The text must match
  // exactly: 29.970 goes on to the decimal path.
  if (text == "29.97") {
    return FrameRate{30000, 1001};
  }
  if (text == "23.976") {
    return FrameRate{24000, 1001};
  }
  if (text == "59.94") {
    return FrameRate{60000, 1001};
  }
  const std::size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    const auto frames = ParseInteger(Trim(text.substr(0, slash)));
    const auto seconds = ParseInteger(Trim(text.substr(slash + 1)));
    if (!frames || !seconds) {
      throw UsageError("--fps \"" + std::string(text) +
                       "\" is not a rate (expected e.g. 30, 29.97 or 30000/1001)");
    }
    return Reduced(*frames, *seconds, text);
  }
  // A decimal rate such as 12.5 is exact as digits over a power of ten.
  const auto decimal = ParseDecimalFraction(text);
  if (!decimal) {
    throw UsageError("--fps \"" + std::string(text) +
                     "\" is not a rate (expected e.g. 30, 29.97 or 30000/1001)");
  }
  // 12.5 arrives as 125/10 and leaves as 25/2.
  return Reduced(decimal->numerator, decimal->denominator, text);
}

}  // namespace plinket
