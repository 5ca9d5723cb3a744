#include "ripple/drop_replay.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/truncation.h"
#include "ripple/frame_drops.h"
#include "ripple/ripple_kernel.h"

PastFrame PastFrameAt(const FrameTiming& timing, A_long steps_back) {
  PastFrame frame;
  frame.age = static_cast<double>(steps_back) + timing.remainder_fraction;
  // A time at an end of the host's range stays there (a frei0r host's "no time" arrives as the
  // lowest time) rather than overflowing.
  frame.read_time =
      SaturateToLong(std::int64_t{timing.current_time} -
                     TruncateToLong(static_cast<double>(timing.local_time_step) * frame.age));
  // The seed wraps like the host's unsigned time, so negative times seed as well as positive.
  frame.seed = static_cast<A_u_long>(timing.aligned_time) -
               static_cast<A_u_long>(steps_back) * static_cast<A_u_long>(timing.local_time_step);
  return frame;
}

PF_Err ReplayDrops(const FrameTiming& timing, const PixelScale& scale,
                   const RenderGeometry& geometry, double longevity_frames, const HostMaths& maths,
                   ReplayCallbacks& host, const HeightFieldView& height_field,
                   ReplayScratch& scratch) {
  if (!(longevity_frames > 1.0)) {
    return PF_Err_NONE;
  }
  const double frames_per_second =
      static_cast<double>(timing.time_scale) / static_cast<double>(timing.local_time_step);
  const double inverse_longevity = 1.0 / longevity_frames;
  const double step30 = 30.0 / frames_per_second;
  const A_long progress_total = TruncateToLong(longevity_frames * 2.0);
  // Room for every past frame of the window at once, so gathering allocates once.
  std::vector<ReplayScratch::PastDrops>& past = scratch.past;
  past.clear();
  past.reserve(static_cast<std::size_t>(TruncateToLong(longevity_frames)) + 1);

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
    past.push_back(ReplayScratch::PastDrops{drops, wave_factor, steps_back});

    const PF_Err err = host.Progress(steps_back, progress_total);
    if (err != PF_Err_NONE) {
      return err;
    }
  }

  class AddRings final : public BandWork {
   public:
    AddRings(const std::vector<Ring>& batch, const HostMaths& host_maths, const PixelScale& pixels,
             const HeightFieldView& field)
        : rings_(batch), maths_(host_maths), scale_(pixels), field_(field) {}
    void Add(A_long band) const override {
      const A_long first_row = band * kReplayBandRows;
      const A_long last_row = first_row + kReplayBandRows - 1;
      for (const Ring& ring : rings_) {
        if (ring.first_row <= last_row && ring.last_row >= first_row) {
          AddRingRows(maths_, scale_, ring, first_row, last_row, field_);
        }
      }
    }

   private:
    const std::vector<Ring>& rings_;
    const HostMaths& maths_;
    const PixelScale& scale_;
    const HeightFieldView& field_;
  };

  // The rings that reach the field go on in batches of at most kReplayBatchRings, each batch
  // over every band before the next is gathered, so a storm needs no more room than a shower
  // and every height still takes its rings in replay order.
  std::vector<Ring>& rings = scratch.rings;
  rings.clear();
  // A frame has at most ceil(K) drops, so the list is sized once and never grows.
  double most_rings = 0.0;
  for (const ReplayScratch::PastDrops& frame : past) {
    most_rings += std::ceil(frame.drops.candidates);
  }
  const std::size_t capacity = most_rings < static_cast<double>(kReplayBatchRings)
                                   ? static_cast<std::size_t>(most_rings)
                                   : kReplayBatchRings;
  const AddRings work(rings, maths, scale, height_field);
  const A_long bands = (height_field.height() + kReplayBandRows - 1) / kReplayBandRows;
  const auto add_batch = [&] {
    const PF_Err result = host.ForEachBand(bands, progress_total, work);
    rings.clear();
    return result;
  };
  for (const ReplayScratch::PastDrops& frame : past) {
    PF_Err err = PF_Err_NONE;
    frame.drops.ForEach(geometry, [&](const Drop& drop) {
      Ring ring;
      if (err != PF_Err_NONE ||
          !PlaceRing(scale, drop.centre, drop.amplitude, drop.radius, frame.wave_factor,
                     height_field.width(), height_field.height(), ring)) {
        return;
      }
      if (rings.capacity() == 0) {
        rings.reserve(capacity);
      }
      rings.push_back(ring);
      if (rings.size() == kReplayBatchRings) {
        err = add_batch();
      }
    });
    if (err != PF_Err_NONE) {
      return err;
    }
  }
  return rings.empty() ? PF_Err_NONE : add_batch();
}
