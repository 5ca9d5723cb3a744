// What the drop replay must ask the host while it runs, and nothing more: the value of a drop
// control at a past frame's own time, whether to go on after each past frame, and threads to
// add the rings on, a band of rows at a time. The render answers through the host; a test
// answers with plain values.
#pragma once

#include "hostapi/pf_basic.h"

// The controls that shape a frame's drops.
enum class DropControl { kDripRate, kRippling, kRippleHeight, kSpreading };

// Work cut into bands that touch disjoint memory, so any two may run at once.
class BandWork {
 public:
  virtual void Add(A_long band) const = 0;

 protected:
  ~BandWork() = default;
};

class ReplayCallbacks {
 public:
  // The control's value in its display unit at what_time (host time units, on the render's
  // local frame step and time scale).
  virtual double ReadAt(DropControl control, A_long what_time) = 0;
  // Reports count of total; a non-zero answer stops the replay and becomes its result.
  virtual PF_Err Progress(A_long count, A_long total) = 0;
  // Runs work.Add(band) once for every band 0 .. band_count - 1, in any order, on any threads,
  // with progress standing at total; a non-zero answer (the host asking to stop) is returned.
  virtual PF_Err ForEachBand(A_long band_count, A_long total, const BandWork& work) = 0;

 protected:
  ~ReplayCallbacks() = default;
};
