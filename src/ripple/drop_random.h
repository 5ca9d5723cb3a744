// The drop generator: the linear congruential recurrence of the C standard's example rand, on one
// unsigned 32-bit state, giving draws from 0 to 32767. It is seeded anew for every past frame from
// that frame's time, so a frame's drops come out the same whichever later frame is rendered.
#pragma once

#include "hostapi/pf_basic.h"

class DropRandom {
 public:
  explicit DropRandom(A_u_long seed) : state_(seed) {}

  A_u_long Draw() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) & 0x7FFFu;
  }

 private:
  A_u_long state_;
};
