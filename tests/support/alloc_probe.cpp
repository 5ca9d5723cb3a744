/*
 * Sends the replaced operator new and delete through Allocate and Free, which keep tallies per
 * thread and leave host code out of them. Allocate consults the armed failure first, then takes a
 * block, then charges it to the byte limit, and counts it only once nothing more can throw. Free
 * credits the block back before releasing it. A Scope reads the same running totals as differences
 * from its start, so the totals are never reset.
 */
#include "support/alloc_probe.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#include <malloc.h>

#include "simhost/threads/host_code_scope.h"

namespace alloc_probe {
namespace {

// Thread-local, so no locking is needed; a block freed on another thread counts as a free of that
// thread.
thread_local int64_t allocations = 0;
thread_local int64_t frees = 0;
thread_local int64_t fail_at = 0;  // the allocation count that fails; 0: none armed
thread_local bool fired = false;
// Bytes held by this thread's blocks since the limit was set; 0 as the limit: none.
thread_local int64_t held = 0;
thread_local int64_t held_peak = 0;
thread_local int64_t byte_limit = 0;

// The allocator's own size for the block, which may exceed the size requested. Charging and
// crediting both use it, so a block takes off exactly what it added. On Windows the alignment must
// be the one the block was allocated with.
int64_t BlockBytes(void* block, std::size_t alignment) {
#if defined(_WIN32)
  return static_cast<int64_t>(
      alignment > alignof(std::max_align_t) ? _aligned_msize(block, alignment, 0) : _msize(block));
#else
  (void)alignment;
  return static_cast<int64_t>(malloc_usable_size(block));
#endif
}

// The alignment test must match the one in Allocate: on Windows an _aligned_malloc block may only
// go to _aligned_free. Elsewhere free takes blocks from both malloc and aligned_alloc.
void Release(void* block, std::size_t alignment) noexcept {
#if defined(_WIN32)
  if (alignment > alignof(std::max_align_t)) {
    _aligned_free(block);
    return;
  }
#else
  (void)alignment;
#endif
  std::free(block);
}

void* Allocate(std::size_t size, std::size_t alignment) {
  const bool counted = !simhost::InHostCode();
  // A failed allocation allocates nothing, so it is not counted.
  if (counted && fail_at != 0 && allocations + 1 == fail_at) {
    // Cleared before the throw: the count does not advance on a failure, so the next allocation
    // would otherwise match again and fail too.
    fail_at = 0;
    fired = true;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would be taken for exhausted memory below, while operator new
  // must return a non-null pointer even for size zero.
  if (size == 0) {
    size = 1;
  }
  void* block = nullptr;
  if (alignment <= alignof(std::max_align_t)) {
    block = std::malloc(size);
  } else {
#if defined(_WIN32)
    block = _aligned_malloc(size, alignment);
#else
    // The size is rounded up to a multiple of the alignment, as aligned_alloc may require: 40
    // bytes at alignment 32 become 71 / 32 * 32 = 64.
    block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
#endif
  }
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  if (counted && byte_limit != 0) {
    // The block's size is known only once it exists, so the limit is checked after allocating.
    // Reaching the limit exactly is allowed: with 60 held of 100, a block of 40 passes and one of
    // 41 throws.
    const int64_t bytes = BlockBytes(block, alignment);
    if (held + bytes > byte_limit) {
      // Release rather than Free, since this block was neither counted nor charged.
      Release(block, alignment);
      throw std::bad_alloc();
    }
    held += bytes;
    held_peak = held > held_peak ? held : held_peak;
  }
  if (counted) {
    ++allocations;
  }
  return block;
}

void Free(void* block, std::size_t alignment) noexcept {
  if (block == nullptr) {
    return;
  }
  if (!simhost::InHostCode()) {
    ++frees;
    if (byte_limit != 0) {
      // Must come before Release, after which the block's size can no longer be asked for.
      held -= BlockBytes(block, alignment);
    }
  }
  Release(block, alignment);
}

}  // namespace

Counts ThisThread() {
  return Counts{allocations, frees};
}

// With 10 allocations so far, k = 3 sets 13: two more succeed, and the next finds 12 + 1 == 13 and
// throws.
void FailAllocation(int64_t k) {
  fail_at = allocations + k;
  fired = false;
}

// Leaves fired as it is, so Fired still answers after disarming.
void Disarm() {
  fail_at = 0;
}

bool Fired() {
  return fired;
}

void LimitBytes(int64_t bytes) {
  held = 0;
  held_peak = 0;
  byte_limit = bytes;
}

// The peak survives until the next LimitBytes.
void LiftByteLimit() {
  byte_limit = 0;
}

int64_t HeldPeak() {
  return held_peak;
}

Scope::Scope() : start_(ThisThread()) {}
// Failure and limit belong to the thread, not the scope, so an inner scope's end also clears what
// an outer one set.
Scope::~Scope() {
  Disarm();
  LiftByteLimit();
}
int64_t Scope::allocations() const {
  return ThisThread().allocations - start_.allocations;
}
int64_t Scope::frees() const {
  return ThisThread().frees - start_.frees;
}

}  // namespace alloc_probe

namespace {
constexpr std::size_t kPlain = alignof(std::max_align_t);
}  // namespace

void* operator new(std::size_t size) {
  return alloc_probe::Allocate(size, kPlain);
}
void* operator new[](std::size_t size) {
  return alloc_probe::Allocate(size, kPlain);
}
// The exception must be caught here, as leaving a noexcept function would terminate; an injected
// failure thus shows as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return alloc_probe::Allocate(size, kPlain);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return alloc_probe::Allocate(size, kPlain);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return alloc_probe::Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return alloc_probe::Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return alloc_probe::Allocate(size, static_cast<std::size_t>(alignment));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return alloc_probe::Allocate(size, static_cast<std::size_t>(alignment));
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* block) noexcept {
  alloc_probe::Free(block, kPlain);
}
void operator delete[](void* block) noexcept {
  alloc_probe::Free(block, kPlain);
}
void operator delete(void* block, std::size_t) noexcept {
  alloc_probe::Free(block, kPlain);
}
void operator delete[](void* block, std::size_t) noexcept {
  alloc_probe::Free(block, kPlain);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  alloc_probe::Free(block, kPlain);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  alloc_probe::Free(block, kPlain);
}
// Aligned forms pass the alignment on so that Release picks the matching deallocator.
void operator delete(void* block, std::align_val_t alignment) noexcept {
  alloc_probe::Free(block, static_cast<std::size_t>(alignment));
}
void operator delete[](void* block, std::align_val_t alignment) noexcept {
  alloc_probe::Free(block, static_cast<std::size_t>(alignment));
}
void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept {
  alloc_probe::Free(block, static_cast<std::size_t>(alignment));
}
void operator delete[](void* block, std::size_t, std::align_val_t alignment) noexcept {
  alloc_probe::Free(block, static_cast<std::size_t>(alignment));
}
void operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  alloc_probe::Free(block, static_cast<std::size_t>(alignment));
}
void operator delete[](void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  alloc_probe::Free(block, static_cast<std::size_t>(alignment));
}
