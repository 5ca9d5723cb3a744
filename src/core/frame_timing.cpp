#include "core/frame_timing.h"

#include "core/truncation.h"

FrameTiming::FrameTiming(const HostClock& clock)
    : current_time(clock.current_time),
      aligned_time(clock.current_time),
      remainder(0),
      time_scale(clock.time_scale),
      time_step(clock.time_step),
      local_time_step(clock.local_time_step),
      remainder_fraction(0.0) {
  // Without a frame grid every time counts as a grid point; the render never ripples then.
  if (local_time_step == 0) {
    return;
  }
  const double steps = static_cast<double>(current_time) / static_cast<double>(local_time_step);
  aligned_time = TruncateToLong(steps) * local_time_step;
  remainder = current_time - aligned_time;
  remainder_fraction = static_cast<double>(remainder) / static_cast<double>(local_time_step);
}
