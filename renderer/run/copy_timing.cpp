#include "renderer/run/copy_timing.h"

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace plinket {

namespace {

using Clock = std::chrono::steady_clock;

// Runs work(i) for i in [0, threads) on that many threads, this one among them.
template <typename Work>
void OnThreads(int threads, const Work& work) {
  std::vector<std::thread> others;
  for (int i = 1; i < threads; ++i) {
    others.emplace_back([&work, i] { work(i); });
  }
  work(0);
  for (std::thread& other : others) {
    other.join();
  }
}

}  // namespace

double CopyMilliseconds(std::size_t bytes) {
  constexpr int kCopies = 9;
  // Both buffers written once first, so no copy pays for mapping their pages.
  std::vector<unsigned char> from(bytes, 1);
  std::vector<unsigned char> to(bytes, 0);
  std::vector<double> times;
  for (int i = 0; i < kCopies; ++i) {
    const auto start = Clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // Read back, so the copy cannot be taken for dead code.
    from[i % bytes] = static_cast<unsigned char>(to[(i * 7919) % bytes] + 1);
  }
  std::sort(times.begin(), times.end());
  return times[kCopies / 2];
}

double ParallelCopyBytesPerSecond(int threads) {
  // Eight times the largest last-level cache of the machines we run on, so the copy streams
  // from memory.
  constexpr std::size_t kBytes = std::size_t{256} << 20;
  constexpr int kCopies = 7;
  threads = std::max(threads, 1);
  const std::unique_ptr<unsigned char[]> from(new unsigned char[kBytes]);
  const std::unique_ptr<unsigned char[]> to(new unsigned char[kBytes]);
  const std::size_t slice = (kBytes / static_cast<std::size_t>(threads)) & ~std::size_t{63};
  const auto begin_of = [&](int i) { return static_cast<std::size_t>(i) * slice; };
  const auto size_of = [&](int i) { return i == threads - 1 ? kBytes - begin_of(i) : slice; };
  // The threads are started once and meet before and after each copy, so a copy's time is the
  // copy's alone. Each maps its own slice's pages first, so no copy pays for mapping.
  std::barrier meet(threads);
  std::vector<double> rates;
  OnThreads(threads, [&](int i) {
    std::memset(from.get() + begin_of(i), 1, size_of(i));
    std::memset(to.get() + begin_of(i), 0, size_of(i));
    for (int copy = 0; copy < kCopies; ++copy) {
      meet.arrive_and_wait();
      const auto start = Clock::now();
      std::memcpy(to.get() + begin_of(i), from.get() + begin_of(i), size_of(i));
      meet.arrive_and_wait();
      if (i == 0) {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        rates.push_back(2.0 * static_cast<double>(kBytes) / seconds);
      }
    }
  });
  std::sort(rates.begin(), rates.end());
  return rates[kCopies / 2];
}

}  // namespace plinket
