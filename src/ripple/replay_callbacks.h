// What the drop replay must ask the host while it runs, and nothing more: the value of a drop
// control at a past frame's own time, and whether to go on after each past frame. The render
// answers through the host; a test answers with plain values.
#pragma once

#include "hostapi/pf_basic.h"

// The controls that shape a frame's drops.
enum class DropControl { kDripRate, kRippling, kRippleHeight, kSpreading };

class ReplayCallbacks {
 public:
  // The control's value in its display unit at what_time (host time units, on the render's
  // local frame step and time scale).
  virtual double ReadAt(DropControl control, A_long what_time) = 0;
  // Reports count of total; a non-zero answer stops the replay and becomes its result.
  virtual PF_Err Progress(A_long count, A_long total) = 0;

 protected:
  ~ReplayCallbacks() = default;
};
