#include "simhost/pixels/pixel_buffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "simhost/threads/worker_pool.h"

namespace simhost {
namespace {

// Whether the shared cache exists: a buffer freed during the program's exit, after the cache
// is gone, is simply freed.
std::atomic<bool> cache_alive{false};

class BufferCache {
 public:
  // The cache lives as long as the program or the module that holds it, so a host that unloads
  // the module gets back every byte it kept; null once it is gone.
  static BufferCache* Shared() {
    static BufferCache cache;
    return cache_alive.load(std::memory_order_acquire) ? &cache : nullptr;
  }

  BufferCache() { cache_alive.store(true, std::memory_order_release); }
  ~BufferCache() { cache_alive.store(false, std::memory_order_release); }
  BufferCache(const BufferCache&) = delete;
  BufferCache& operator=(const BufferCache&) = delete;

  std::unique_ptr<unsigned char[]> Take(std::size_t size) {
    {
      std::lock_guard lock(mutex_);
      auto found = idle_.find(size);
      if (found != idle_.end() && !found->second.empty()) {
        std::unique_ptr<unsigned char[]> bytes = std::move(found->second.back());
        found->second.pop_back();
        held_ -= size;
        return bytes;
      }
    }
    // Default-initialised: the world fills it, so the system's zeroing would be wasted.
    return std::unique_ptr<unsigned char[]>(new unsigned char[size]);
  }

  void Give(std::unique_ptr<unsigned char[]> bytes, std::size_t size) {
    std::lock_guard lock(mutex_);
    if (held_ + size > PixelBuffer::kCachedBytes) {
      return;
    }
    held_ += size;
    idle_[size].push_back(std::move(bytes));
  }

  std::size_t held() const {
    std::lock_guard lock(mutex_);
    return held_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::size_t, std::vector<std::unique_ptr<unsigned char[]>>> idle_;
  std::size_t held_ = 0;
};

// Below this a fill is cheaper on one thread than handing it out.
constexpr std::size_t kParallelFillBytes = std::size_t{1} << 22;
constexpr std::size_t kFillChunk = std::size_t{1} << 18;

std::unique_ptr<unsigned char[]> Allocate(std::size_t size) {
  if (BufferCache* cache = BufferCache::Shared()) {
    return cache->Take(size);
  }
  return std::unique_ptr<unsigned char[]>(new unsigned char[size]);
}

}  // namespace

PixelBuffer::PixelBuffer(std::size_t size)
    : bytes_(size > 0 ? Allocate(size) : nullptr), size_(size) {}

PixelBuffer::~PixelBuffer() {
  Release();
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void PixelBuffer::Release() {
  if (bytes_ != nullptr) {
    try {
      if (BufferCache* cache = BufferCache::Shared()) {
        cache->Give(std::move(bytes_), size_);
      }
    } catch (...) {
      // No room to keep it: it is simply freed.
    }
    bytes_.reset();
    size_ = 0;
  }
}

std::size_t PixelBuffer::CachedBytes() {
  const BufferCache* cache = BufferCache::Shared();
  return cache != nullptr ? cache->held() : 0;
}

void FillBytes(unsigned char* data, std::size_t count, unsigned char value) {
  if (count < kParallelFillBytes) {
    std::memset(data, value, count);
    return;
  }
  ForEachPiece((count + kFillChunk - 1) / kFillChunk, [&](std::size_t chunk) {
    const std::size_t begin = chunk * kFillChunk;
    std::memset(data + begin, value, std::min(kFillChunk, count - begin));
  });
}

}  // namespace simhost
