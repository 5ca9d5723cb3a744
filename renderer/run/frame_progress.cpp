/*
 * Keeps one atomic fraction per frame in a map. The mutex guards the map alone; a listener holds
 * its own pointer to the fraction and updates it without the mutex, even after Done has dropped
 * the entry.
 */
#include "renderer/run/frame_progress.h"

namespace plinket {

std::function<void(A_long, A_long)> FrameProgress::ListenerFor(std::int64_t frame) {
  auto share = std::make_shared<std::atomic<double>>(0.0);
  {
    std::lock_guard lock(mutex_);
    frames_[frame] = share;
  }
  return [share](A_long current, A_long total) {
    if (total <= 0 || current < 0 || current >= total) {
      return;
    }
    const double fraction = static_cast<double>(current) / static_cast<double>(total);
    double held = share->load(std::memory_order_relaxed);
    // Raises the share but never lowers it: after 3 of 4, a late 2 of 4 leaves 0.75. A failed
    // exchange reloads held.
    while (fraction > held && !share->compare_exchange_weak(held, fraction)) {
    }
  };
}

void FrameProgress::Rendered(std::int64_t frame) {
  std::lock_guard lock(mutex_);
  if (const auto found = frames_.find(frame); found != frames_.end()) {
    found->second->store(1.0);
  }
}

void FrameProgress::Done(std::int64_t frame) {
  std::lock_guard lock(mutex_);
  frames_.erase(frame);
}

double FrameProgress::InFlight() const {
  std::lock_guard lock(mutex_);
  double sum = 0;
  for (const auto& [frame, share] : frames_) {
    sum += share->load(std::memory_order_relaxed);
  }
  return sum;
}

}  // namespace plinket
