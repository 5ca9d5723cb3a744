/*
 * Renders the frames of a run on worker threads and reports each finished one on the calling
 * thread. WalkFrames hands out frame numbers in order. In RunFrames the workers draw numbers under
 * one mutex, do the work unlocked and queue what they finish, while the caller empties the queue,
 * polls for an interrupt and joins the threads at the end. If no thread can be started, the caller
 * does the work itself.
 */
#include "renderer/frame_scheduler.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace plinket {

std::function<std::int64_t()> WalkFrames(const FrameRange& frames) {
  struct Walk {
    std::vector<FrameSpan> spans;
    std::size_t span = 0;
    std::int64_t next = 0;
  };
  if (frames.Empty()) {
    return [] { return std::int64_t{0}; };
  }
  // The position sits behind a shared pointer because a std::function may be copied, and the
  // copies must go on from the same place. For 1-3,10 the calls give 1, 2, 3, 10 and then 1 again.
  auto walk = std::make_shared<Walk>(Walk{frames.spans(), 0, frames.First()});
  return [walk] {
    const std::int64_t frame = walk->next;
    const FrameSpan& span = walk->spans[walk->span];
    if (frame != span.last) {
      walk->next = frame + span.step;
    } else {
      // After the last span the walk starts over, for the next round.
      walk->span = (walk->span + 1) % walk->spans.size();
      walk->next = walk->spans[walk->span].first;
    }
    return frame;
  };
}

ScheduleOutcome RunFrames(const std::vector<std::int64_t>& frames, int workers,
                          const std::function<void(std::int64_t)>& work,
                          const std::function<void(std::int64_t)>& done,
                          const std::function<bool()>& should_stop,
                          const ThreadStarter& start_thread) {
  // A local index is enough, because the call below joins its threads before it returns.
  std::size_t index = 0;
  return RunFrames(
      static_cast<std::int64_t>(frames.size()), [&] { return frames[index++]; }, workers, work,
      done, should_stop, start_thread);
}

ScheduleOutcome RunFrames(std::int64_t frame_count, const std::function<std::int64_t()>& next_frame,
                          int workers, const std::function<void(std::int64_t)>& work,
                          const std::function<void(std::int64_t)>& done,
                          const std::function<bool()>& should_stop,
                          const ThreadStarter& start_thread) {
  std::mutex mutex;
  std::condition_variable changed;
  std::int64_t next = 0;
  int running = 0;
  bool stop = false;
  std::deque<std::int64_t> finished;
  std::optional<std::int64_t> failed_frame;
  std::exception_ptr failure;

  const auto worker = [&] {
    for (;;) {
      std::int64_t frame = 0;
      {
        std::lock_guard lock(mutex);
        if (stop || next >= frame_count) {
          --running;
          changed.notify_all();
          return;
        }
        // Drawn under the lock, since next_frame may keep a position of its own that two workers
        // must not move at once.
        frame = next_frame();
        ++next;
      }
      try {
        work(frame);
        std::lock_guard lock(mutex);
        finished.push_back(frame);
      } catch (...) {
        std::lock_guard lock(mutex);
        stop = true;
        // Several workers can fail before they see stop. The lowest frame number wins: if 7 fails
        // first and 5 after it, the exception of 5 is reported.
        if (!failed_frame || frame < *failed_frame) {
          failed_frame = frame;
          failure = std::current_exception();
        }
      }
      changed.notify_all();
    }
  };

  // No more threads than frames, and at least one: 8 workers for 3 frames give 3.
  const int count =
      static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(workers, frame_count)));
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    {
      // Counted before the thread exists, because a quick worker may lower the count at once.
      std::lock_guard lock(mutex);
      ++running;
    }
    try {
      threads.push_back(start_thread ? start_thread(worker) : std::thread(worker));
    } catch (...) {
      // The threads already started take every frame; the calling thread works them itself
      // only when none could be started.
      std::lock_guard lock(mutex);
      --running;
      break;
    }
  }
  ScheduleOutcome outcome;
  if (threads.empty()) {
    for (; next < frame_count; ++next) {
      const std::int64_t frame = next_frame();
      if (should_stop()) {
        outcome.interrupted = true;
        break;
      }
      try {
        work(frame);
      } catch (...) {
        outcome.failure = std::current_exception();
        break;
      }
      ++outcome.frames_done;
      done(frame);
    }
    if (!outcome.interrupted && should_stop()) {
      outcome.interrupted = true;
    }
    return outcome;
  }
  {
    std::unique_lock lock(mutex);
    for (;;) {
      // The wait wakes up now and then to look at the interrupt flag, which a signal sets
      // without being able to notify.
      changed.wait_for(lock, std::chrono::milliseconds(50),
                       [&] { return !finished.empty() || running == 0; });
      while (!finished.empty()) {
        const std::int64_t frame = finished.front();
        finished.pop_front();
        ++outcome.frames_done;
        // done runs without the lock so that workers can go on drawing and queueing. Frames arrive
        // in the order they finish, which need not be frame order.
        lock.unlock();
        done(frame);
        lock.lock();
      }
      // Polled to the end: a stop asked for while the last frames render is an interrupt too,
      // not a run that finished.
      if (!outcome.interrupted && should_stop()) {
        stop = true;
        outcome.interrupted = true;
      }
      // A worker queues its frame before it lowers running, so zero with an empty queue means no
      // frame is still to come.
      if (running == 0 && finished.empty()) {
        break;
      }
    }
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  outcome.failure = failure;
  return outcome;
}

}  // namespace plinket
