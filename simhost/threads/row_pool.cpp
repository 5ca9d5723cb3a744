#include "simhost/threads/row_pool.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <new>

#include "simhost/threads/worker_pool.h"

namespace simhost {
namespace {

constexpr A_long kMaxRowsPerClaim = 8;

class SharedRun {
 public:
  SharedRun(A_long first, A_long row_count, const RowPool::RowWork& work,
            const RowPool::RowDone& done)
      : first_(first), row_count_(row_count), work_(work), done_(done) {}

  // Claims runs of rows in increasing order: at most max_rows a run, and as the rows run out
  // a share of those left for each of the threads, so that they finish together instead of
  // waiting on one last long run. A row after a failed one is not started; every row before it
  // is still worked, whichever thread claimed it.
  void Work(A_long max_rows, A_long threads) {
    for (;;) {
      A_long begin = next_.load(std::memory_order_relaxed);
      A_long end = begin;
      do {
        if (begin >= row_count_) {
          return;
        }
        end = begin + std::clamp<A_long>((row_count_ - begin) / (2 * threads), 1, max_rows);
      } while (!next_.compare_exchange_weak(begin, end, std::memory_order_relaxed));
      for (A_long index = begin; index < end; ++index) {
        if (index > stop_after_.load(std::memory_order_acquire)) {
          return;
        }
        PF_Err err = Guarded([&] { return work_(first_ + index); });
        if (err == PF_Err_NONE && done_) {
          const A_long finished = done_count_.fetch_add(1, std::memory_order_acq_rel) + 1;
          err = Guarded([&] { return done_(finished, row_count_); });
        }
        if (err != PF_Err_NONE) {
          Fail(index, err);
          return;
        }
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

  void Fail(A_long index, PF_Err err) {
    const std::lock_guard<std::mutex> lock(failure_mutex_);
    if (index < failed_index_) {
      failed_index_ = index;
      failed_error_ = err;
      stop_after_.store(index, std::memory_order_release);
    }
  }

  const A_long first_;
  const A_long row_count_;
  const RowPool::RowWork& work_;
  const RowPool::RowDone& done_;
  std::atomic<A_long> next_{0};
  std::atomic<A_long> done_count_{0};
  std::atomic<A_long> stop_after_{std::numeric_limits<A_long>::max()};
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
  const int helpers = std::clamp(thread_count, 1, static_cast<int>(row_count)) - 1;
  // Neighbouring rows on one thread read much the same source rows, which its caches then
  // still hold; runs short enough that every thread gets several.
  const A_long threads = helpers + 1;
  const A_long rows_per_claim = std::clamp<A_long>(row_count / (4 * threads), 1, kMaxRowsPerClaim);
  WorkerPool::Shared().Run(helpers,
                           [&run, rows_per_claim, threads] { run.Work(rows_per_claim, threads); });
  return run.Result();
}

}  // namespace simhost
