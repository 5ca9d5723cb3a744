#include "renderer/run/copy_timing.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace plinket {

double CopyMilliseconds(std::size_t bytes) {
  constexpr int kCopies = 9;
  // Both buffers written once first, so no copy pays for mapping their pages.
  std::vector<unsigned char> from(bytes, 1);
  std::vector<unsigned char> to(bytes, 0);
  std::vector<double> times;
  for (int i = 0; i < kCopies; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    // Read back, so the copy cannot be taken for dead code.
    from[i % bytes] = static_cast<unsigned char>(to[(i * 7919) % bytes] + 1);
  }
  std::sort(times.begin(), times.end());
  return times[kCopies / 2];
}

}  // namespace plinket
