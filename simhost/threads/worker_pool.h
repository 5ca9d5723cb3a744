// The host's own threads, started once and shared by every piece of parallel work the host does
// (the pixel iterators' rows, large fills of new worlds), whichever frame it belongs to. Work is
// offered to up to n - 1 idle workers while the thread that offers it works too, so frames
// rendering at once share the cores instead of each starting threads of its own: a worker that is
// busy with another frame's rows simply does not join. The pool grows only when one run asks
// for more threads than it has, and never shrinks; its threads end when the program does. So
// the host never runs more threads than its callers ask for (see usable_cpus.h).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace simhost {

class WorkerPool {
 public:
  // The process's pool, made on first use without workers: the first runs grow it to the
  // helpers they ask for, so a run of N threads starts N - 1 workers and no more.
  static WorkerPool& Shared();

  explicit WorkerPool(int workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Hands task to up to helpers workers (each runs it once, on a host thread), runs it on the
  // calling thread too, and returns when every worker that started it has finished it. A worker
  // that had not started it by then no longer does. task must be safe to run concurrently and
  // must return once there is nothing left to do; it must not throw.
  void Run(int helpers, const std::function<void()>& task);

  int workers() const;

 private:
  struct Offer;

  void Grow(int workers);
  void Serve();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

// Calls work(piece) once for every piece below count, on the calling thread and on up to
// count - 1 idle workers of the shared pool, taking the pieces in increasing order. work must be
// safe to run concurrently and must not throw.
void ForEachPiece(std::size_t count, const std::function<void(std::size_t piece)>& work);

}  // namespace simhost
