#include "simhost/threads/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <system_error>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#include <immintrin.h>
#endif

#include "simhost/threads/host_code_scope.h"

namespace simhost {

namespace {

// How long the thread that offered work looks for its helpers to finish before it sleeps.
// They finish together with it but for a few microseconds, and a sleep and a wake cost the
// kernel more than that; the wait is bounded by the helpers' own work, so nothing spins idle.
constexpr std::chrono::microseconds kFinishSpin{50};

void Relax() {
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

// One Run's task as the workers see it: a worker joins only while the offer is open, and the
// offering thread closes it and waits for those that joined, so none touches the task after Run
// returns. The state holds the closed flag and the number of workers in the task.
struct WorkerPool::Offer {
  static constexpr unsigned kClosed = 1U << 31;

  explicit Offer(const std::function<void()>& offered) : task(offered) {}

  void Join() {
    unsigned seen = state.load(std::memory_order_relaxed);
    do {
      if ((seen & kClosed) != 0) {
        return;
      }
    } while (!state.compare_exchange_weak(seen, seen + 1, std::memory_order_acquire,
                                          std::memory_order_relaxed));
    task();
    if (state.fetch_sub(1, std::memory_order_acq_rel) == (kClosed | 1U)) {
      // The offering thread may be asleep; the lock orders this wake after its last look.
      const std::lock_guard lock(mutex);
      done.notify_all();
    }
  }

  void CloseAndWait() {
    state.fetch_or(kClosed, std::memory_order_acq_rel);
    const auto finished = [this] { return state.load(std::memory_order_acquire) == kClosed; };
    const auto start = std::chrono::steady_clock::now();
    do {
      for (int i = 0; i < 64; ++i) {
        if (finished()) {
          return;
        }
        Relax();
      }
    } while (std::chrono::steady_clock::now() - start < kFinishSpin);
    std::unique_lock lock(mutex);
    done.wait(lock, finished);
  }

  const std::function<void()>& task;
  std::atomic<unsigned> state{0};
  std::mutex mutex;
  std::condition_variable done;
};

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool(0);
  return pool;
}

WorkerPool::WorkerPool(int workers) {
  Grow(workers);
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) {
    thread.join();
  }
}

int WorkerPool::workers() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(threads_.size());
}

void WorkerPool::Grow(int workers) {
  std::lock_guard lock(mutex_);
  while (static_cast<int>(threads_.size()) < workers) {
    try {
      threads_.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {
      // Fewer threads only make the work slower.
      return;
    }
  }
}

void WorkerPool::Serve() {
  // A worker is the host's own thread; only the routines its tasks call are effect code.
  const HostCodeScope host_code;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) {
      return;
    }
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

void WorkerPool::Run(int helpers, const std::function<void()>& task) {
  if (helpers <= 0) {
    task();
    return;
  }
  if (helpers > workers()) {
    Grow(helpers);
  }
  const auto offer = std::make_shared<Offer>(task);
  {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < helpers; ++i) {
      queue_.emplace_back([offer] { offer->Join(); });
    }
  }
  if (helpers == 1) {
    wake_.notify_one();
  } else {
    wake_.notify_all();
  }
  task();
  offer->CloseAndWait();
}

void ForEachPiece(std::size_t count, const std::function<void(std::size_t piece)>& work) {
  if (count == 0) {
    return;
  }
  std::atomic<std::size_t> next{0};
  WorkerPool& pool = WorkerPool::Shared();
  const auto helpers = std::min<std::size_t>(count - 1, static_cast<std::size_t>(pool.workers()));
  pool.Run(static_cast<int>(helpers), [&] {
    for (std::size_t piece = next++; piece < count; piece = next++) {
      work(piece);
    }
  });
}

}  // namespace simhost
