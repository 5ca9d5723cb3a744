// The replay's questions answered through the host: each drop control checked out at the past
// frame's time on the render's local frame step and time scale, and progress through the
// host's interaction callback.
#pragma once

#include "core/frame_timing.h"
#include "ripple/replay_callbacks.h"

struct PF_InData;

class HostReplay final : public ReplayCallbacks {
 public:
  HostReplay(PF_InData* in_data, const FrameTiming& timing) : in_data_(in_data), timing_(timing) {}

  double ReadAt(DropControl control, A_long what_time) override;
  PF_Err Progress(A_long count, A_long total) override;

 private:
  PF_InData* in_data_;
  const FrameTiming& timing_;
};
