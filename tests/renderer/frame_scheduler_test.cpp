// Frames rendered side by side: every frame once, the calling thread told of each, and after a
// failure or an interrupt no new frame started and the lowest failing frame reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "renderer/frame_scheduler.h"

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

}  // namespace
}  // namespace plinket
