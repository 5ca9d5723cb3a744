// The host's shared worker threads: every piece of a run is done exactly once whoever takes it,
// runs offered from several threads at once all finish, a run waits for a helper however long
// it takes, and no worker touches a run's task after the run has returned.
#include "simhost/threads/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPoolThreadTest, EveryPieceOnceAndRunsFromManyThreadsAtOnce) {
  simhost::WorkerPool pool(3);
  constexpr int kPieces = 2000;
  constexpr int kCallers = 6;
  std::vector<std::vector<int>> done(kCallers, std::vector<int>(kPieces, 0));
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c) {
    callers.emplace_back([&, c] {
      for (int round = 0; round < 20; ++round) {
        std::atomic<int> next{0};
        pool.Run(4, [&] {
          for (int i = next++; i < kPieces; i = next++) {
            ++done[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
          }
        });
      }
    });
  }
  for (std::thread& caller : callers) {
    caller.join();
  }
  for (const std::vector<int>& counts : done) {
    for (const int count : counts) {
      ASSERT_EQ(count, 20);
    }
  }
  // Asking for more helpers than there are grows the pool once; it starts no threads per run.
  EXPECT_EQ(pool.workers(), 4);
}

TEST(WorkerPoolThreadTest, WaitsForAHelperThatFinishesLongAfterTheCaller) {
  // The caller looks for its helpers briefly, then sleeps; a helper far slower than that must
  // still be waited for and its writes seen.
  simhost::WorkerPool pool(1);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> joined{false};
  int written = 0;
  pool.Run(1, [&] {
    if (std::this_thread::get_id() == caller) {
      while (!joined.load()) {
        std::this_thread::yield();
      }
      return;
    }
    joined.store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    written = 42;
  });
  EXPECT_EQ(written, 42);
}

TEST(WorkerPoolThreadTest, NoHelpersRunsOnTheCallingThreadAlone) {
  simhost::WorkerPool pool(2);
  const std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  pool.Run(0, [&] { elsewhere = std::this_thread::get_id() != caller; });
  EXPECT_FALSE(elsewhere);
}

}  // namespace
