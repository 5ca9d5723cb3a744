/*
 * Reads a typed keyframe time into an amount and a unit flag, and converts that pair to whole
 * units of the host's clock or to text for messages.
 */
#include "renderer/cli/key_time.h"

#include <cmath>

#include "renderer/base/number_text.h"
#include "renderer/cli/param_catalog.h"

namespace plinket {

double KeyTime::HostUnits(const FrameRate& rate) const {
  // A frame lasts time_step units and a second time_scale, so with 1001 and 30000, "2f" gives 2002
  // and "2" gives 60000.
  return in_frames ? std::round(amount * rate.time_step) : std::round(amount * rate.time_scale);
}

std::string KeyTime::Describe() const {
  return in_frames ? "frame " + FormatNumber(amount) : FormatNumber(amount) + " s";
}

std::optional<KeyTime> ParseKeyTime(std::string_view text) {
  const bool in_frames = !text.empty() && text.back() == 'f';
  if (in_frames) {
    text.remove_suffix(1);
  }
  const auto amount = ParseNumber(text);
  if (!amount) {
    return std::nullopt;
  }
  return KeyTime{*amount, in_frames};
}

}  // namespace plinket
