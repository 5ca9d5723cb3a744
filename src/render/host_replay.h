// The replay's questions answered through the host: each drop control checked out at the past
// frame's time on the render's local frame step and time scale, progress through the host's
// interaction callback, and the bands through the host's 8-bit iterator over one column of the
// height field's world (pixel (0, b) is band b), so the host's threads, and its thread setting,
// do the work.
#pragma once

#include "core/frame_timing.h"
#include "ripple/replay_callbacks.h"

#include "hostapi/pf_world.h"

struct PF_InData;

class HostReplay final : public ReplayCallbacks {
 public:
  HostReplay(PF_InData* in_data, const FrameTiming& timing, PF_EffectWorld* field)
      : in_data_(in_data), timing_(timing), field_(field) {}

  double ReadAt(DropControl control, A_long what_time) override;
  PF_Err Progress(A_long count, A_long total) override;
  PF_Err ForEachBand(A_long band_count, A_long total, const BandWork& work) override;

 private:
  PF_InData* in_data_;
  const FrameTiming& timing_;
  PF_EffectWorld* field_;
};
