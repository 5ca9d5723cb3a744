#include "renderer/image_io/downsampled_pixels.h"

#include <algorithm>

namespace plinket {

int FullPixelUnder(int i, int factor, int full_size) {
  return std::min(i * factor + factor / 2, full_size - 1);
}

ReducedSpan ReducedSpanOf(int begin, int size, int factor, int full_size) {
  const int reduced = (full_size + factor - 1) / factor;
  ReducedSpan span{reduced, reduced};
  // The pixels under the reduced ones only grow from left to right, so those inside the window
  // are one run.
  for (int i = 0; i < reduced; ++i) {
    const int under = FullPixelUnder(i, factor, full_size);
    if (under >= begin && under < begin + size) {
      span.first = std::min(span.first, i);
      span.end = i + 1;
    }
  }
  if (span.end <= span.first) {
    return ReducedSpan{};
  }
  return span;
}

int FloorDivide(int value, int factor) {
  return value >= 0 ? value / factor : -((-value + factor - 1) / factor);
}

}  // namespace plinket
