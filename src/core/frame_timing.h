// Where the current time lies on the grid of the layer's own frame steps. Times are in the host's
// units (1/time_scale seconds); remainder_fraction is in local frame steps.
#pragma once

#include "hostapi/pf_basic.h"

// The host's clock of one call: the time rendered, the frame steps of the composition and of the
// layer, and the units they are counted in (1/time_scale seconds).
struct HostClock {
  A_long current_time = 0;
  A_u_long time_scale = 0;
  A_long time_step = 0;
  A_long local_time_step = 0;
};

struct FrameTiming {
  explicit FrameTiming(const HostClock& clock);

  A_long current_time;
  // current_time truncated toward zero to a whole multiple of local_time_step.
  A_long aligned_time;
  A_long remainder;
  A_u_long time_scale;
  A_long time_step;
  A_long local_time_step;
  // How far past aligned_time the current time lies, as a part of one local frame step.
  double remainder_fraction;
};
