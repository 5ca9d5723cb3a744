#include "renderer/frames/frame_scheduler.h"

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
  return RunFramePipeline(
      frame_count, next_frame, workers, 0,
      [&](std::int64_t frame) {
        work(frame);
        return FrameRest{};
      },
      done, should_stop, start_thread);
}

ScheduleOutcome RunFramePipeline(std::int64_t frame_count,
                                 const std::function<std::int64_t()>& next_frame, int workers,
                                 int writers, const std::function<FrameRest(std::int64_t)>& render,
                                 const std::function<void(std::int64_t)>& done,
                                 const std::function<bool()>& should_stop,
                                 const ThreadStarter& start_thread) {
  std::mutex mutex;
  std::condition_variable changed;
  std::int64_t next = 0;
  // Threads still running of each kind, and the writers started (0: the rest runs in place).
  int rendering = 0;
  int writing = 0;
  int writer_threads = 0;
  // Frames rendered and not yet written: queued or being written.
  int held = 0;
  bool stop = false;
  std::deque<std::pair<std::int64_t, FrameRest>> queued;
  std::deque<std::int64_t> finished;
  std::optional<std::int64_t> failed_frame;
  std::exception_ptr failure;

  // Both under the lock.
  const auto failed = [&](std::int64_t frame, std::exception_ptr error) {
    stop = true;
    if (!failed_frame || frame < *failed_frame) {
      failed_frame = frame;
      failure = std::move(error);
    }
  };
  const auto ended = [&](std::int64_t frame, std::exception_ptr error) {
    if (error) {
      failed(frame, std::move(error));
    } else {
      finished.push_back(frame);
    }
  };
  const auto run_rest = [](const FrameRest& rest) -> std::exception_ptr {
    try {
      if (rest) {
        rest();
      }
      return nullptr;
    } catch (...) {
      return std::current_exception();
    }
  };

  const auto render_worker = [&] {
    for (;;) {
      std::int64_t frame = 0;
      {
        std::lock_guard lock(mutex);
        if (stop || next >= frame_count) {
          --rendering;
          changed.notify_all();
          return;
        }
        frame = next_frame();
        ++next;
      }
      FrameRest rest;
      std::exception_ptr error;
      try {
        rest = render(frame);
      } catch (...) {
        error = std::current_exception();
      }
      if (error || !rest || writer_threads == 0) {
        if (!error) {
          error = run_rest(rest);
        }
        std::lock_guard lock(mutex);
        ended(frame, std::move(error));
      } else {
        // A frame once rendered is written even after a stop: it was started.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held < writer_threads; });
        ++held;
        queued.emplace_back(frame, std::move(rest));
      }
      changed.notify_all();
    }
  };
  const auto writer = [&] {
    for (;;) {
      std::pair<std::int64_t, FrameRest> item;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !queued.empty() || rendering == 0; });
        if (queued.empty()) {
          --writing;
          changed.notify_all();
          return;
        }
        item = std::move(queued.front());
        queued.pop_front();
      }
      std::exception_ptr error = run_rest(item.second);
      // The frame's bytes go now, before the next frame may be handed over.
      item.second = nullptr;
      {
        std::lock_guard lock(mutex);
        --held;
        ended(item.first, std::move(error));
      }
      changed.notify_all();
    }
  };

  const int count =
      static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(workers, frame_count)));
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(count + std::max(0, writers)));
  const auto start = [&](const std::function<void()>& body) {
    try {
      threads.push_back(start_thread ? start_thread(body) : std::thread(body));
      return true;
    } catch (...) {
      return false;
    }
  };
  // The render threads are counted before any writer starts, so that no writer takes the empty
  // queue for the end of the run; those that cannot be started are taken off again below.
  {
    std::lock_guard lock(mutex);
    rendering = count;
  }
  for (int i = 0; i < writers; ++i) {
    {
      std::lock_guard lock(mutex);
      ++writing;
    }
    if (!start(writer)) {
      std::lock_guard lock(mutex);
      --writing;
      break;
    }
    ++writer_threads;
  }
  // A thread that cannot be started leaves its frames to the threads that could.
  int render_threads = 0;
  while (render_threads < count && start(render_worker)) {
    ++render_threads;
  }
  {
    std::lock_guard lock(mutex);
    rendering -= count - render_threads;
  }
  changed.notify_all();
  ScheduleOutcome outcome;
  if (render_threads == 0) {
    // The writers that did start see no frame coming and end; the calling thread works the
    // frames itself.
    for (std::thread& thread : threads) {
      thread.join();
    }
    for (; next < frame_count; ++next) {
      const std::int64_t frame = next_frame();
      if (should_stop()) {
        outcome.interrupted = true;
        break;
      }
      try {
        const FrameRest rest = render(frame);
        if (rest) {
          rest();
        }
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
                       [&] { return !finished.empty() || (rendering == 0 && writing == 0); });
      while (!finished.empty()) {
        const std::int64_t frame = finished.front();
        finished.pop_front();
        ++outcome.frames_done;
        lock.unlock();
        done(frame);
        lock.lock();
      }
      // Polled to the end: a stop asked for while the last frames render or are written is an
      // interrupt too, not a run that finished.
      if (!outcome.interrupted && should_stop()) {
        stop = true;
        outcome.interrupted = true;
      }
      if (rendering == 0 && writing == 0 && finished.empty()) {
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
