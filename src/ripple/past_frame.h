// One past frame of the drop replay, a whole number of local frame steps before the current
// frame's grid point: its age as seen from the current time, the host time at which its drop
// parameters are read, and the seed of its drops.
#pragma once

#include "core/frame_timing.h"

struct PastFrame {
  // Local frame steps from the frame's grid point to the current time.
  double age;
  A_long read_time;
  A_u_long seed;
};

PastFrame PastFrameAt(const FrameTiming& timing, A_long steps_back);
