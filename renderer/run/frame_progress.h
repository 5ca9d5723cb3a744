// How far the frames being rendered have come, as the host hears the effect report it (the
// replay once per past frame, the pixel iteration once per row), so that a run whose frames
// take long shows them moving. A frame's share is the largest fraction its reports gave, 1 once
// it is rendered, until it is done (written). A report of the whole (current equal to total)
// is left out: the replay gives it before the work it closes, and the next report or the end
// of the frame comes soon after any other.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "hostapi/pf_basic.h"

namespace plinket {

class FrameProgress {
 public:
  // The listener of frame's render (simhost::RenderRequest::progress), which starts its share.
  std::function<void(A_long current, A_long total)> ListenerFor(std::int64_t frame);
  // The frame's render ended: its share is whole.
  void Rendered(std::int64_t frame);
  // The frame is written, or failed: it has no share any more.
  void Done(std::int64_t frame);
  // The shares of the frames started and not done, summed.
  double InFlight() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::int64_t, std::shared_ptr<std::atomic<double>>> frames_;
};

}  // namespace plinket
