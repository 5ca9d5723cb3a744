// The frame-rate and frame-range readers on arbitrary text, one option per line: --fps, then
// --frame, --frames and --duration (a line that starts with '!' means the option is not
// given). Either the options are read into frames the host's clock can carry, or refused with
// one UsageError.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/input_text.h"
#include "renderer/frame_range.h"
#include "renderer/frame_rate.h"
#include "renderer/run_failure.h"

namespace {

std::optional<std::string> Given(const std::vector<std::string>& lines, std::size_t index) {
  if (index >= lines.size() || (!lines[index].empty() && lines[index][0] == '!')) {
    return std::nullopt;
  }
  return lines[index];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = plinket_fuzz::Lines(plinket_fuzz::AsText(data, size));
  try {
    const std::optional<std::string> fps = Given(lines, 0);
    const plinket::FrameRate rate = fps ? plinket::ParseFrameRate(*fps) : plinket::FrameRate{};
    (void)rate.Describe();
    const plinket::FrameRangeText text{Given(lines, 1), Given(lines, 2), Given(lines, 3)};
    const plinket::FrameRange range = plinket::ParseFrameRange(text, rate);
    (void)range.Count();
    (void)rate.HostTime(range.first);
    (void)rate.HostTime(range.last);
  } catch (const plinket::UsageError&) {
  }
  return 0;
}
