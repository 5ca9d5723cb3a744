#include "ripple/past_frame.h"

#include "core/truncation.h"

PastFrame PastFrameAt(const FrameTiming& timing, A_long steps_back) {
  PastFrame frame;
  frame.age = static_cast<double>(steps_back) + timing.remainder_fraction;
  frame.read_time =
      timing.current_time - TruncateToLong(static_cast<double>(timing.local_time_step) * frame.age);
  // The seed wraps like the host's unsigned time, so negative times seed as well as positive.
  frame.seed = static_cast<A_u_long>(timing.aligned_time) -
               static_cast<A_u_long>(steps_back) * static_cast<A_u_long>(timing.local_time_step);
  return frame;
}
