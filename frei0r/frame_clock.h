// The host's clock for a frei0r time: frei0r hands a time in seconds and no frame rate, while the
// effect counts frames on a clock of time_scale units per second with frames time_step units
// apart, the clock the renderer uses for the same rate (30 fps: 30 units, 1 apart; 29.97 fps:
// 30000 units, 1001 apart). A time becomes the unit it falls in, so a time on the frame grid is
// exactly its frame, and one between frames renders as the host renders at that time: the
// frame it falls in, with the fraction of it that the clock resolves.
#pragma once

#include <cstdint>

namespace plinket_frei0r {

struct FrameClock {
  std::uint32_t time_scale = 30;
  std::int32_t time_step = 1;

  // The host time (units of 1 / time_scale s) that seconds falls in, within the host's 32 bits.
  std::int32_t HostTime(double seconds) const;
};

// The clock of a rate in frames per second: 29.97, 23.976 and 59.94 (to within 0.005) as the
// exact ratios N000/1001, any other rate as a ratio with a denominator of at most 1000.
FrameClock ClockForRate(double frames_per_second);

}  // namespace plinket_frei0r
