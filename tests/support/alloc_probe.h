// Replaces the global operator new and delete of the test binary to watch the effect's heap use:
// counts allocations and frees made on the calling thread, and can make the k-th allocation
// from now on this thread throw std::bad_alloc. The simulated host's own allocations (inside its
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

// Counts this thread's allocations and frees over its lifetime; disarms any pending failure
// when it ends, so one test's fault cannot leak into the next.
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
