// Which frames a run renders: a closed range of frame numbers, chosen with --frame N,
// --frames A-B (both ends included) or --duration SECONDS from frame 0 (default 3 seconds).
// Frame f is rendered at host time f * time_step of the run's frame rate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "renderer/frame_rate.h"

namespace plinket {

struct FrameRange {
  std::int64_t first = 0;
  std::int64_t last = 0;

  std::int64_t Count() const { return last - first + 1; }
};

struct FrameRangeText {
  std::optional<std::string> frame;
  std::optional<std::string> frames;
  std::optional<std::string> duration;
};

// Throws UsageError for more than one of the three, a malformed, empty or reversed range, or a
// duration that holds no frame.
FrameRange ParseFrameRange(const FrameRangeText& text, const FrameRate& rate);

}  // namespace plinket
