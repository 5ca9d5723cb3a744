// The bytes behind a world. A freed buffer goes back to a cache of the host's, by its size, and
// the next world of that size takes it again, as a real host keeps its image cache: a frame in
// steady state then maps no new memory and takes no page faults. The cache keeps at most
// kCachedBytes of idle buffers; beyond that a freed buffer is given back to the system.
// A buffer's bytes are undefined when it is made: its world fills them.
#pragma once

#include <cstddef>
#include <memory>

namespace simhost {

class PixelBuffer {
 public:
  static constexpr std::size_t kCachedBytes = std::size_t{1} << 30;

  PixelBuffer() = default;
  explicit PixelBuffer(std::size_t size);
  ~PixelBuffer();
  PixelBuffer(PixelBuffer&& other) noexcept;
  PixelBuffer& operator=(PixelBuffer&& other) noexcept;
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  unsigned char* data() { return bytes_.get(); }
  const unsigned char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Idle bytes the cache holds now, for tests and benchmarks.
  static std::size_t CachedBytes();

 private:
  void Release();

  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t size_ = 0;
};

// Fills count bytes at data with value, on the host's worker threads when there are many.
void FillBytes(unsigned char* data, std::size_t count, unsigned char value);

}  // namespace simhost
