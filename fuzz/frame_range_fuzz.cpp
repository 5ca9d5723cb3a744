// The frame-rate, frame-list and chunk readers on arbitrary text, one option per line: --fps,
// then --frame, --frames and --duration, then --chunk (a line that starts with '!' means the
// option is not given). Either the options are read into frames the host's clock can carry, or
// refused with one UsageError; a range read back from its own description is the same range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "fuzz/input_text.h"
#include "renderer/base/run_failure.h"
#include "renderer/frames/frame_range.h"
#include "renderer/frames/frame_rate.h"

namespace {

std::optional<std::string> Given(const std::vector<std::string>& lines, std::size_t index) {
  if (index >= lines.size() || (!lines[index].empty() && lines[index][0] == '!')) {
    return std::nullopt;
  }
  return lines[index];
}

void Check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

void Explore(const plinket::FrameRange& range, const plinket::FrameRate& rate) {
  if (range.Empty()) {
    return;
  }
  Check(range.At(0) == range.First() && range.At(range.Count() - 1) == range.Last());
  Check(range.Contains(range.First()) && range.Contains(range.Last()));
  (void)rate.HostTime(range.First());
  (void)rate.HostTime(range.Last());
  (void)range.Contiguous();
  (void)range.Slice(range.Count() / 2, 3);
  const plinket::FrameRange again = plinket::ParseFrameList(range.Describe(), "--frames");
  Check(again.Count() == range.Count() && again.First() == range.First() &&
        again.Last() == range.Last());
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
    Explore(range, rate);
    if (const std::optional<std::string> chunk = Given(lines, 4)) {
      Explore(plinket::ChunkOf(range, plinket::ParseChunk(*chunk)), rate);
    }
  } catch (const plinket::UsageError&) {
  }
  return 0;
}
