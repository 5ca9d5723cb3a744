// Rebuilds the water surface of the current frame from the drops of the past frames of the
// longevity window, each frame's drops regenerated from its own time and added at the size they
// have reached by now. Reports progress once per past frame that has candidates and a positive
// amplitude, whether or not any of its rings reach the field, and stops at the first non-zero
// answer from the host.
#pragma once

#include <cstddef>
#include <vector>

#include "core/frame_timing.h"
#include "core/height_field_view.h"
#include "core/host_maths.h"
#include "core/pixel_scale.h"
#include "core/render_geometry.h"
#include "ripple/frame_drops.h"
#include "ripple/replay_callbacks.h"
#include "ripple/ripple_kernel.h"

// One past frame of the replay, a whole number of local frame steps before the current frame's
// grid point: its age as seen from the current time, the host time at which its drop parameters
// are read, and the seed of its drops.
struct PastFrame {
  // Local frame steps from the frame's grid point to the current time.
  double age;
  A_long read_time;
  A_u_long seed;
};

PastFrame PastFrameAt(const FrameTiming& timing, A_long steps_back);

// The replay's lists: the drop records of the past frames and a batch of the rings they place
// on the field, each sized once per render. The caller keeps them, so their memory goes back
// when it says.
struct ReplayScratch {
  struct PastDrops {
    FrameDrops drops;
    double wave_factor;
    // Local frame steps from the frame's grid point back to the current one's.
    A_long steps_back;
  };
  std::vector<PastDrops> past;
  std::vector<Ring> rings;
};

// longevity_frames: the life of a drop in local frame steps. height_field: the cleared field.
// Each past frame reads drip rate, then (when it has candidates) rippling, ripple height and
// spreading, then reports progress (when its amplitude is positive). Only then, when any ring
// reaches the field, are the rings added, in batches of at most kReplayBatchRings rings in
// replay order, each batch in bands of kReplayBandRows rows on the host's threads
// (ForEachBand), each band taking every ring of the batch that reaches it in replay order, so
// every height gets the additions a ring-by-ring replay gives it, in the same order, and the
// replay's memory does not grow with the rain. Returns 0, or the answer to a progress report
// or to ForEachBand that asked to stop.
constexpr A_long kReplayBandRows = 8;
constexpr std::size_t kReplayBatchRings = 16384;
PF_Err ReplayDrops(const FrameTiming& timing, const PixelScale& scale,
                   const RenderGeometry& geometry, double longevity_frames, const HostMaths& maths,
                   ReplayCallbacks& host, const HeightFieldView& height_field,
                   ReplayScratch& scratch);
