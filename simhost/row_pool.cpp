/*
 * Runs a routine over a range of rows on several threads and returns one error code for the whole
 * run. Run hands the Work loop of one SharedRun to the shared worker pool, where workers claim row
 * indices from an atomic counter until the rows run out or a failure raises the stop flag. The
 * result is read once the pool's call has returned.
 */
#include "simhost/row_pool.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <new>

#include "simhost/worker_pool.h"

namespace simhost {
namespace {

class SharedRun {
 public:
  SharedRun(A_long first, A_long row_count, const RowPool::RowWork& work,
            const RowPool::RowDone& done)
      : first_(first), row_count_(row_count), work_(work), done_(done) {}

  void Work() {
    while (!stop_.load(std::memory_order_acquire)) {
      const A_long index = next_.fetch_add(1, std::memory_order_relaxed);
      if (index >= row_count_) {
        return;
      }
      PF_Err err = Guarded([&] { return work_(first_ + index); });
      if (err == PF_Err_NONE && done_) {
        // Each count is given out once, but workers race to the callback, so 5 may be told before
        // 4.
        const A_long finished = done_count_.fetch_add(1, std::memory_order_acq_rel) + 1;
        err = Guarded([&] { return done_(finished, row_count_); });
      }
      if (err != PF_Err_NONE) {
        Fail(index, err);
        return;
      }
    }
  }

  // Read after every worker has been joined.
  PF_Err Result() const { return failed_error_; }

 private:
  // The per-pixel routine is the effect's and must not throw; host bookkeeping may run out of
  // memory. Neither may escape a worker thread.
  template <typename Function>
  static PF_Err Guarded(Function&& function) {
    try {
      return function();
    } catch (const std::bad_alloc&) {
      return PF_Err_OUT_OF_MEMORY;
    } catch (...) {
      return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
  }

  // Keeps the error of the lowest failing index, whichever is reported first: if row 7 fails and
  // then row 3, row 3's error stands. Rows already under way still finish and may report here.
  void Fail(A_long index, PF_Err err) {
    stop_.store(true, std::memory_order_release);
    const std::lock_guard<std::mutex> lock(failure_mutex_);
    if (index < failed_index_) {
      failed_index_ = index;
      failed_error_ = err;
    }
  }

  const A_long first_;
  const A_long row_count_;
  const RowPool::RowWork& work_;
  const RowPool::RowDone& done_;
  std::atomic<A_long> next_{0};
  std::atomic<A_long> done_count_{0};
  std::atomic<bool> stop_{false};
  std::mutex failure_mutex_;
  A_long failed_index_ = std::numeric_limits<A_long>::max();
  PF_Err failed_error_ = PF_Err_NONE;
};

}  // namespace

PF_Err RowPool::Run(int thread_count, A_long first, A_long row_count, const RowWork& work,
                    const RowDone& done) {
  if (row_count <= 0) {
    return PF_Err_NONE;
  }
  SharedRun run(first, row_count, work, done);
  // The clamp needs at least one row, which the early return ensures. With 3 rows, 8 threads give
  // 2 helpers and 0 threads give none.
  const int helpers = std::clamp(thread_count, 1, static_cast<int>(row_count)) - 1;
  WorkerPool::Shared().Run(helpers, [&run] { run.Work(); });
  return run.Result();
}

}  // namespace simhost
