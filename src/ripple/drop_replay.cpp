#include "ripple/drop_replay.h"

#include "core/truncation.h"
#include "ripple/frame_drops.h"
#include "ripple/past_frame.h"
#include "ripple/ripple_kernel.h"

PF_Err ReplayDrops(const FrameTiming& timing, const PixelScale& scale,
                   const RenderGeometry& geometry, double longevity_frames, const HostMaths& maths,
                   ReplayCallbacks& host, const HeightFieldView& height_field) {
  if (!(longevity_frames > 1.0)) {
    return PF_Err_NONE;
  }
  const double frames_per_second =
      static_cast<double>(timing.time_scale) / static_cast<double>(timing.local_time_step);
  const double inverse_longevity = 1.0 / longevity_frames;
  const double step30 = 30.0 / frames_per_second;
  const A_long progress_total = TruncateToLong(longevity_frames * 2.0);

  for (A_long steps_back = 1; static_cast<double>(steps_back) < longevity_frames; ++steps_back) {
    const PastFrame frame = PastFrameAt(timing, steps_back);
    // Each frame's drops are shaped by the parameters at that frame's own time, so animating
    // them changes only the drops that fall from then on.
    const auto read = [&](DropControl control) { return host.ReadAt(control, frame.read_time); };
    const double candidates = read(DropControl::kDripRate) * 20.0;
    if (!(candidates > 0.0)) {
      continue;
    }
    const double wave_factor = read(DropControl::kRippling) * (1.0 / 1800.0);
    const double ripple_height = read(DropControl::kRippleHeight) * 0.01 * 0.01;
    const double spread = read(DropControl::kSpreading);
    const double amplitude = (1.0 - frame.age * inverse_longevity) * ripple_height;
    if (!(amplitude > 0.0)) {
      continue;
    }

    const FrameDrops drops{frame.seed, frame.age,         candidates, amplitude,
                           spread,     inverse_longevity, step30};
    drops.ForEach(geometry, [&](const Drop& drop) {
      RippleKernel(maths, scale, drop.centre, drop.amplitude, drop.radius, wave_factor,
                   height_field);
    });

    const PF_Err err = host.Progress(steps_back, progress_total);
    if (err != PF_Err_NONE) {
      return err;
    }
  }
  return PF_Err_NONE;
}
