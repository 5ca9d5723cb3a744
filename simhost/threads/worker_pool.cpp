#include "simhost/threads/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>

#include "simhost/threads/host_code_scope.h"

namespace simhost {

// One Run's task as the workers see it: a worker joins only while the offer is open, and the
// offering thread closes it and waits for those that joined, so none touches the task after Run
// returns.
struct WorkerPool::Offer {
  explicit Offer(const std::function<void()>& offered) : task(offered) {}

  void Join() {
    {
      std::lock_guard lock(mutex);
      if (closed) {
        return;
      }
      ++active;
    }
    task();
    std::lock_guard lock(mutex);
    if (--active == 0) {
      done.notify_all();
    }
  }

  void CloseAndWait() {
    std::unique_lock lock(mutex);
    closed = true;
    done.wait(lock, [this] { return active == 0; });
  }

  const std::function<void()>& task;
  std::mutex mutex;
  std::condition_variable done;
  int active = 0;
  bool closed = false;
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
