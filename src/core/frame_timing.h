// Where the current time lies on the grid of the layer's own frame steps. Times are in the host's
// units (1/time_scale seconds); remainder_fraction is in local frame steps.
#pragma once

#include "hostapi/pf_callbacks.h"

struct FrameTiming {
  explicit FrameTiming(const PF_InData& in_data);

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
