#include "renderer/run/frames_in_flight.h"

#include <unistd.h>

#include <algorithm>

namespace plinket {

std::size_t FrameMemoryBudget() {
  constexpr std::size_t kGibibyte = std::size_t{1} << 30;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) {
    return kGibibyte;
  }
  return std::min(kGibibyte,
                  static_cast<std::size_t>(pages) * static_cast<std::size_t>(page_size) / 4);
}

FramesInFlight ChooseFramesInFlight(std::size_t frame_bytes, int cores_cap,
                                    std::int64_t frame_count, bool strip_writer,
                                    std::size_t budget) {
  const int cap = static_cast<int>(
      std::clamp<std::int64_t>(std::min<std::int64_t>(cores_cap, frame_count), 1, 64));
  // The budget in frames; the layer's frame is one of them.
  const std::int64_t frames =
      static_cast<std::int64_t>(budget / std::max<std::size_t>(frame_bytes, 1));
  FramesInFlight chosen;
  // A quarter of the frames for rendering, which holds two each; what is left, but the layer's
  // frame, for writing, a frame each (the output), and half a frame more for a writer that
  // takes strips of rows, whose buffers for compressing them on many threads come near that.
  chosen.rendering = static_cast<int>(std::clamp<std::int64_t>(frames / 4, 1, cap));
  const std::int64_t left = frames - 1 - 2 * std::int64_t{chosen.rendering};
  chosen.writing =
      static_cast<int>(std::clamp<std::int64_t>(strip_writer ? left * 2 / 3 : left, 1, cap));
  return chosen;
}

}  // namespace plinket
