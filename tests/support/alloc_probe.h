// Replaces the global operator new and delete of the test binary to watch the effect's heap use:
// counts allocations and frees made on the calling thread, can make the k-th allocation from
// now on this thread throw std::bad_alloc, and can hold the bytes the thread's allocations
// take under a limit. The simulated host's own allocations (inside its
// callbacks and its Run bookkeeping) are neither counted nor failed, so a count or a failure
// always lands in effect code.
#pragma once

#include <cstdint>

namespace alloc_probe {

struct Counts {
  int64_t allocations = 0;
  int64_t frees = 0;
};

// Totals of this thread so far.
Counts ThisThread();

// The k-th allocation on this thread from now (k >= 1) throws std::bad_alloc, once.
void FailAllocation(int64_t k);
void Disarm();
// Whether the armed failure has fired since it was armed.
bool Fired();

// From now on, an allocation on this thread that would take the bytes its allocations hold
// (counted from this call, as the allocator sizes the blocks) above bytes throws std::bad_alloc;
// the most they held since is HeldPeak(). Lifted by LiftByteLimit, and by a Scope that ends.
void LimitBytes(int64_t bytes);
void LiftByteLimit();
int64_t HeldPeak();

// Counts this thread's allocations and frees over its lifetime; disarms any pending failure
// and lifts a byte limit when it ends, so one test's fault cannot leak into the next.
class Scope {
 public:
  Scope();
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  int64_t allocations() const;
  int64_t frees() const;
  // Allocations not yet freed by the thread since the scope began.
  int64_t outstanding() const { return allocations() - frees(); }

 private:
  Counts start_;
};

}  // namespace alloc_probe
