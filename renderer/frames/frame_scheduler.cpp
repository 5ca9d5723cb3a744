#include "renderer/frames/frame_scheduler.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace plinket {

namespace {

// One run of RunFramePipeline: the frames taken so far, the threads of each kind, the rendered
// frames waiting for a writer, the finished ones the calling thread has not heard of yet, and
// the failure of the lowest failing frame; all of it under mutex_.
class FramePipeline {
 public:
  FramePipeline(std::int64_t frame_count, const std::function<std::int64_t()>& next_frame,
                const std::function<FrameRest(std::int64_t)>& render,
                const std::function<void(std::int64_t)>& done,
                const std::function<bool()>& should_stop, const ThreadStarter& start_thread)
      : frame_count_(frame_count),
        next_frame_(next_frame),
        render_(render),
        done_(done),
        should_stop_(should_stop),
        start_thread_(start_thread) {}

  ScheduleOutcome Run(int workers, int writers) {
    const int count =
        static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(workers, frame_count_)));
    threads_.reserve(static_cast<std::size_t>(count + std::max(0, writers)));
    const int render_threads = StartThreads(count, writers);
    if (render_threads == 0) {
      // The writers that did start see no frame coming and end; the calling thread works the
      // frames itself.
      JoinThreads();
      return WorkOnTheCallingThread();
    }
    ScheduleOutcome outcome = HearFinishedFrames();
    JoinThreads();
    outcome.failure = failure_;
    return outcome;
  }

 private:
  // Both under the lock.
  void Failed(std::int64_t frame, std::exception_ptr error) {
    stop_ = true;
    if (!failed_frame_ || frame < *failed_frame_) {
      failed_frame_ = frame;
      failure_ = std::move(error);
    }
  }
  void Ended(std::int64_t frame, std::exception_ptr error) {
    if (error) {
      Failed(frame, std::move(error));
    } else {
      finished_.push_back(frame);
    }
  }

  static std::exception_ptr RunRest(const FrameRest& rest) {
    try {
      if (rest) {
        rest();
      }
      return nullptr;
    } catch (...) {
      return std::current_exception();
    }
  }

  // A render thread: takes the next frame until there is none or the run stops, renders it,
  // and hands the rest to the writers, or runs it here when there are none.
  void RenderFrames() {
    for (;;) {
      std::int64_t frame = 0;
      {
        std::lock_guard lock(mutex_);
        if (stop_ || next_ >= frame_count_) {
          --rendering_;
          changed_.notify_all();
          return;
        }
        frame = next_frame_();
        ++next_;
      }
      FrameRest rest;
      std::exception_ptr error;
      try {
        rest = render_(frame);
      } catch (...) {
        error = std::current_exception();
      }
      if (error || !rest || writer_threads_ == 0) {
        if (!error) {
          error = RunRest(rest);
        }
        std::lock_guard lock(mutex_);
        Ended(frame, std::move(error));
      } else {
        // A frame once rendered is written even after a stop: it was started.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return held_ < writer_threads_; });
        ++held_;
        queued_.emplace_back(frame, std::move(rest));
      }
      changed_.notify_all();
    }
  }

  // A writer thread: runs the rest of each rendered frame until no render thread is left and
  // nothing is queued.
  void WriteFrames() {
    for (;;) {
      std::pair<std::int64_t, FrameRest> item;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !queued_.empty() || rendering_ == 0; });
        if (queued_.empty()) {
          --writing_;
          changed_.notify_all();
          return;
        }
        item = std::move(queued_.front());
        queued_.pop_front();
      }
      std::exception_ptr error = RunRest(item.second);
      // The frame's bytes go now, before the next frame may be handed over.
      item.second = nullptr;
      {
        std::lock_guard lock(mutex_);
        --held_;
        Ended(item.first, std::move(error));
      }
      changed_.notify_all();
    }
  }

  bool Start(const std::function<void()>& body) {
    try {
      threads_.push_back(start_thread_ ? start_thread_(body) : std::thread(body));
      return true;
    } catch (...) {
      return false;
    }
  }

  // Starts up to `writers` writer threads, then up to `count` render threads; returns the render
  // threads started.
  int StartThreads(int count, int writers) {
    // The render threads are counted before any writer starts, so that no writer takes the
    // empty queue for the end of the run; those that cannot be started are taken off again
    // below.
    {
      std::lock_guard lock(mutex_);
      rendering_ = count;
    }
    for (int i = 0; i < writers; ++i) {
      {
        std::lock_guard lock(mutex_);
        ++writing_;
      }
      if (!Start([this] { WriteFrames(); })) {
        std::lock_guard lock(mutex_);
        --writing_;
        break;
      }
      ++writer_threads_;
    }
    // A thread that cannot be started leaves its frames to the threads that could.
    int render_threads = 0;
    while (render_threads < count && Start([this] { RenderFrames(); })) {
      ++render_threads;
    }
    {
      std::lock_guard lock(mutex_);
      rendering_ -= count - render_threads;
    }
    changed_.notify_all();
    return render_threads;
  }

  void JoinThreads() {
    for (std::thread& thread : threads_) {
      thread.join();
    }
  }

  // Every frame in turn on the calling thread, when no render thread could be started.
  ScheduleOutcome WorkOnTheCallingThread() {
    ScheduleOutcome outcome;
    for (; next_ < frame_count_; ++next_) {
      const std::int64_t frame = next_frame_();
      if (should_stop_()) {
        outcome.interrupted = true;
        break;
      }
      try {
        const FrameRest rest = render_(frame);
        if (rest) {
          rest();
        }
      } catch (...) {
        outcome.failure = std::current_exception();
        break;
      }
      ++outcome.frames_done;
      done_(frame);
    }
    if (!outcome.interrupted && should_stop_()) {
      outcome.interrupted = true;
    }
    return outcome;
  }

  // The calling thread's part while the threads work: hears of each finished frame and asks
  // whether to stop, until every thread is done.
  ScheduleOutcome HearFinishedFrames() {
    ScheduleOutcome outcome;
    std::unique_lock lock(mutex_);
    for (;;) {
      // The wait wakes up now and then to look at the interrupt flag, which a signal sets
      // without being able to notify.
      changed_.wait_for(lock, std::chrono::milliseconds(50),
                        [&] { return !finished_.empty() || (rendering_ == 0 && writing_ == 0); });
      while (!finished_.empty()) {
        const std::int64_t frame = finished_.front();
        finished_.pop_front();
        ++outcome.frames_done;
        lock.unlock();
        done_(frame);
        lock.lock();
      }
      // Polled to the end: a stop asked for while the last frames render or are written is an
      // interrupt too, not a run that finished.
      if (!outcome.interrupted && should_stop_()) {
        stop_ = true;
        outcome.interrupted = true;
      }
      if (rendering_ == 0 && writing_ == 0 && finished_.empty()) {
        return outcome;
      }
    }
  }

  const std::int64_t frame_count_;
  const std::function<std::int64_t()>& next_frame_;
  const std::function<FrameRest(std::int64_t)>& render_;
  const std::function<void(std::int64_t)>& done_;
  const std::function<bool()>& should_stop_;
  const ThreadStarter& start_thread_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t next_ = 0;
  // Threads still running of each kind, and the writers started (0: the rest runs in place).
  int rendering_ = 0;
  int writing_ = 0;
  int writer_threads_ = 0;
  // Frames rendered and not yet written: queued or being written.
  int held_ = 0;
  bool stop_ = false;
  std::deque<std::pair<std::int64_t, FrameRest>> queued_;
  std::deque<std::int64_t> finished_;
  std::optional<std::int64_t> failed_frame_;
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
};

}  // namespace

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
  FramePipeline pipeline(frame_count, next_frame, render, done, should_stop, start_thread);
  return pipeline.Run(workers, writers);
}

}  // namespace plinket
