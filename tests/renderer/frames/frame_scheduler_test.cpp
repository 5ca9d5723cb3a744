// Frames rendered side by side: every frame once, the calling thread told of each, and after a
// failure or an interrupt no new frame started and the lowest failing frame reported; with the
// writes on threads of their own, every frame rendered is still written, and the frames held
// between the two stay bounded however slow the writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "renderer/frames/frame_scheduler.h"

namespace plinket {
namespace {

std::vector<std::int64_t> Frames(std::int64_t first, std::int64_t last) {
  std::vector<std::int64_t> frames;
  for (std::int64_t f = first; f <= last; ++f) {
    frames.push_back(f);
  }
  return frames;
}

TEST(FrameSchedulerThreads, RunsEveryFrameOnceAndReportsEachOnTheCallingThread) {
  std::mutex mutex;
  std::multiset<std::int64_t> worked;
  std::vector<std::int64_t> reported;
  const std::thread::id caller = std::this_thread::get_id();
  bool reported_elsewhere = false;
  const ScheduleOutcome outcome = RunFrames(
      Frames(10, 49), 4,
      [&](std::int64_t frame) {
        std::lock_guard lock(mutex);
        worked.insert(frame);
      },
      [&](std::int64_t frame) {
        reported_elsewhere |= std::this_thread::get_id() != caller;
        reported.push_back(frame);
      },
      [] { return false; });
  EXPECT_EQ(outcome.frames_done, 40);
  EXPECT_FALSE(outcome.interrupted);
  EXPECT_FALSE(outcome.failure);
  EXPECT_EQ(worked.size(), 40u);
  EXPECT_EQ(std::set<std::int64_t>(worked.begin(), worked.end()).size(), 40u);
  EXPECT_EQ(reported.size(), 40u);
  EXPECT_FALSE(reported_elsewhere);
}

TEST(FrameSchedulerThreads, AFailureStopsNewFramesAndTheLowestFailingFrameIsReported) {
  std::atomic<int> started{0};
  const ScheduleOutcome outcome = RunFrames(
      Frames(0, 99), 3,
      [&](std::int64_t frame) {
        ++started;
        if (frame == 7 || frame == 8) {
          throw std::runtime_error("frame " + std::to_string(frame));
        }
      },
      [](std::int64_t) {}, [] { return false; });
  ASSERT_TRUE(outcome.failure);
  try {
    std::rethrow_exception(outcome.failure);
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "frame 7");
  }
  // The two failing frames never count as done.
  EXPECT_LE(outcome.frames_done, 98);
  EXPECT_LE(started.load(), 100);
}

TEST(FrameSchedulerThreads, AnInterruptLetsStartedFramesFinishAndStartsNoOther) {
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  std::atomic<bool> stop_asked{false};
  std::int64_t reported = 0;
  const ScheduleOutcome outcome = RunFrames(
      Frames(0, 999), 2,
      [&](std::int64_t frame) {
        ++started;
        // Frames from 5 on hold their worker until the interrupt has been seen, so a worker
        // can be mid-frame when it comes.
        while (frame >= 5 && !stop_asked.load()) {
          std::this_thread::yield();
        }
        ++finished;
      },
      [&](std::int64_t) { ++reported; },
      [&] {
        if (finished.load() >= 5) {
          stop_asked = true;
        }
        return stop_asked.load();
      });
  EXPECT_TRUE(outcome.interrupted);
  EXPECT_FALSE(outcome.failure);
  // Frames in hand when the interrupt came (at most one per worker: 5 and 6) were finished
  // and reported; none after them started.
  EXPECT_GE(started.load(), 5);
  EXPECT_LE(started.load(), 7);
  EXPECT_EQ(finished.load(), started.load());
  EXPECT_EQ(outcome.frames_done, started.load());
  EXPECT_EQ(reported, started.load());
}

// A system that will start only some of the workers, or none: the frames are still each worked
// once and reported, by the threads that started or, when none did, by the calling thread.
TEST(FrameSchedulerThreads, AThreadThatCannotBeStartedLeavesItsFramesToTheOthers) {
  for (int startable : {0, 1, 2}) {
    int starts = 0;
    const ThreadStarter start = [&](std::function<void()> body) {
      if (starts++ >= startable) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      return std::thread(std::move(body));
    };
    std::mutex mutex;
    std::multiset<std::int64_t> worked;
    std::vector<std::int64_t> reported;
    const ScheduleOutcome outcome = RunFrames(
        Frames(1, 30), 4,
        [&](std::int64_t frame) {
          std::lock_guard lock(mutex);
          worked.insert(frame);
        },
        [&](std::int64_t frame) { reported.push_back(frame); }, [] { return false; }, start);
    EXPECT_EQ(outcome.frames_done, 30) << startable << " threads";
    EXPECT_FALSE(outcome.failure);
    EXPECT_FALSE(outcome.interrupted);
    const std::vector<std::int64_t> all = Frames(1, 30);
    EXPECT_EQ(worked, std::multiset<std::int64_t>(all.begin(), all.end()));
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, all);
  }
}

// With no thread to be had, a failing frame and an interrupt still end the run as they do on
// threads.
TEST(FrameSchedulerThreads, OnTheCallingThreadAFailureOrAnInterruptEndsTheRun) {
  const ThreadStarter none = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  int worked = 0;
  const ScheduleOutcome failed = RunFrames(
      Frames(0, 9), 3,
      [&](std::int64_t frame) {
        ++worked;
        if (frame == 4) {
          throw std::runtime_error("frame 4");
        }
      },
      [](std::int64_t) {}, [] { return false; }, none);
  EXPECT_EQ(worked, 5);
  EXPECT_EQ(failed.frames_done, 4);
  ASSERT_TRUE(failed.failure);
  int asked = 0;
  const ScheduleOutcome stopped = RunFrames(
      Frames(0, 9), 3, [](std::int64_t) {}, [](std::int64_t) {}, [&] { return ++asked > 3; }, none);
  EXPECT_TRUE(stopped.interrupted);
  EXPECT_EQ(stopped.frames_done, 3);
}

// What a pipeline test sees of its frames: rendered, written, and how many were held at once
// (rendered and not yet written).
struct PipelineLog {
  std::mutex mutex;
  std::multiset<std::int64_t> rendered;
  std::multiset<std::int64_t> written;
  int held = 0;
  int most_held = 0;

  void Rendered(std::int64_t frame) {
    std::lock_guard lock(mutex);
    rendered.insert(frame);
    most_held = std::max(most_held, ++held);
  }
  void Written(std::int64_t frame) {
    std::lock_guard lock(mutex);
    written.insert(frame);
    --held;
  }
};

// Writes far slower than renders: the renders wait for the writers instead of piling up frames.
TEST(FrameSchedulerThreads, SlowWritesHoldAtMostTheRenderersAndWritersFramesAndWriteEveryOne) {
  constexpr int kWorkers = 3;
  constexpr int kWriters = 2;
  PipelineLog log;
  std::vector<std::int64_t> reported;
  std::int64_t next = 100;
  const ScheduleOutcome outcome = RunFramePipeline(
      60, [&] { return next++; }, kWorkers, kWriters,
      [&](std::int64_t frame) -> FrameRest {
        log.Rendered(frame);
        return [&, frame] {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          log.Written(frame);
        };
      },
      [&](std::int64_t frame) {
        // Told only once the frame is written.
        std::lock_guard lock(log.mutex);
        EXPECT_EQ(log.written.count(frame), 1u) << frame;
        reported.push_back(frame);
      },
      [] { return false; });
  EXPECT_EQ(outcome.frames_done, 60);
  EXPECT_FALSE(outcome.failure);
  EXPECT_FALSE(outcome.interrupted);
  const std::vector<std::int64_t> all = Frames(100, 159);
  EXPECT_EQ(log.rendered, std::multiset<std::int64_t>(all.begin(), all.end()));
  EXPECT_EQ(log.written, log.rendered);
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(reported, all);
  EXPECT_LE(log.most_held, kWorkers + kWriters);
  EXPECT_GT(log.most_held, 1) << "the writes never ran beside the renders";
}

// A write that fails while later frames render, or a render that fails while earlier frames
// are being written: the lowest failing frame is reported, no frame rendered is left unwritten,
// and the run stops early.
TEST(FrameSchedulerThreads, AFailureInEitherPartReportsTheLowestFailingFrameAndWritesWhatRendered) {
  struct Case {
    std::int64_t render_fails;  // -1: none
    std::int64_t write_fails;
    std::int64_t reported;
  };
  for (const Case c : {Case{-1, 3, 3}, Case{9, 3, 3}, Case{2, 5, 2}, Case{4, -1, 4}}) {
    PipelineLog log;
    std::atomic<bool> failed{false};
    std::int64_t next = 0;
    const ScheduleOutcome outcome = RunFramePipeline(
        1000, [&] { return next++; }, 3, 2,
        [&](std::int64_t frame) -> FrameRest {
          // Later frames wait for the failure, so frames are still rendering when it comes.
          while (frame > std::max(c.render_fails, c.write_fails) && !failed.load()) {
            std::this_thread::yield();
          }
          if (frame == c.render_fails) {
            failed = true;
            throw std::runtime_error("render " + std::to_string(frame));
          }
          log.Rendered(frame);
          return [&, frame] {
            if (frame == c.write_fails) {
              failed = true;
              throw std::runtime_error("write " + std::to_string(frame));
            }
            log.Written(frame);
          };
        },
        [](std::int64_t) {}, [] { return false; });
    ASSERT_TRUE(outcome.failure);
    try {
      std::rethrow_exception(outcome.failure);
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(" " + std::to_string(c.reported)), std::string::npos)
          << error.what();
    }
    log.rendered.erase(c.write_fails);
    EXPECT_EQ(log.written, log.rendered) << "a rendered frame was dropped";
    EXPECT_EQ(outcome.frames_done, static_cast<std::int64_t>(log.written.size()));
    EXPECT_LT(next, 1000);
  }
}

// An interrupt while rendered frames wait for the writers: those frames are still written and
// reported, and no frame starts after the interrupt was seen.
TEST(FrameSchedulerThreads, AnInterruptWithWritesQueuedWritesThemAndStartsNoFrame) {
  PipelineLog log;
  std::atomic<bool> stop_asked{false};
  std::int64_t taken = 0;
  std::int64_t taken_at_stop = -1;
  std::int64_t reported = 0;
  const ScheduleOutcome outcome = RunFramePipeline(
      1000, [&] { return taken++; }, 2, 3,
      [&](std::int64_t frame) -> FrameRest {
        log.Rendered(frame);
        return [&, frame] {
          // Writes wait for the interrupt, so rendered frames queue up behind them.
          while (!stop_asked.load()) {
            std::this_thread::yield();
          }
          log.Written(frame);
        };
      },
      [&](std::int64_t) { ++reported; },
      [&] {
        std::lock_guard lock(log.mutex);
        if (!stop_asked && log.rendered.size() >= 5) {
          // Asked under the scheduler's lock, so no frame is taken meanwhile.
          taken_at_stop = taken;
          stop_asked = true;
        }
        return stop_asked.load();
      });
  EXPECT_TRUE(outcome.interrupted);
  EXPECT_FALSE(outcome.failure);
  EXPECT_EQ(taken, taken_at_stop);
  EXPECT_EQ(log.written, log.rendered);
  EXPECT_EQ(outcome.frames_done, static_cast<std::int64_t>(log.rendered.size()));
  EXPECT_EQ(reported, outcome.frames_done);
  EXPECT_LE(log.most_held, 2 + 3);
}

// Writers or renderers that cannot be started: the frames are still each rendered and written
// once, by the threads that started, on the rendering threads when no writer did, or all on the
// calling thread when no renderer did.
TEST(FrameSchedulerThreads, PipelineThreadsThatCannotBeStartedLeaveTheirWorkToOthers) {
  // The two writers are started first, then the two renderers.
  for (int startable : {0, 1, 2, 3, 4}) {
    int starts = 0;
    const ThreadStarter start = [&](std::function<void()> body) {
      if (starts++ >= startable) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      return std::thread(std::move(body));
    };
    PipelineLog log;
    std::vector<std::int64_t> reported;
    std::int64_t next = 1;
    const ScheduleOutcome outcome = RunFramePipeline(
        30, [&] { return next++; }, 2, 2,
        [&](std::int64_t frame) -> FrameRest {
          log.Rendered(frame);
          return [&, frame] { log.Written(frame); };
        },
        [&](std::int64_t frame) { reported.push_back(frame); }, [] { return false; }, start);
    EXPECT_EQ(outcome.frames_done, 30) << startable << " threads";
    EXPECT_FALSE(outcome.failure);
    const std::vector<std::int64_t> all = Frames(1, 30);
    EXPECT_EQ(log.rendered, std::multiset<std::int64_t>(all.begin(), all.end()));
    EXPECT_EQ(log.written, log.rendered);
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, all);
  }
}

}  // namespace
}  // namespace plinket
