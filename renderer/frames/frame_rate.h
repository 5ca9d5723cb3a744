// A frame rate as the host keeps it: frames are time_step units apart on a clock of time_scale
// units per second, so frame f starts at host time f * time_step. The broadcast rates 29.97
// and 23.976 are the exact ratios 30000/1001 and 24000/1001.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plinket {

struct FrameRate {
  // Units per second of the host's clock.
  std::uint32_t time_scale = 30;
  // Units from one frame to the next.
  std::int32_t time_step = 1;

  double FramesPerSecond() const { return static_cast<double>(time_scale) / time_step; }
  std::int64_t HostTime(std::int64_t frame) const { return frame * time_step; }
  // "30", "29.97 (30000/1001)".
  std::string Describe() const;
};

// Parses "30", "25", "29.97", "23.976", "12.5" or "N/D"; throws UsageError naming the text.
FrameRate ParseFrameRate(std::string_view text);

}  // namespace plinket
