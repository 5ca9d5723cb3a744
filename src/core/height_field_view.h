// The water surface of one render as its readers and writers see it: one 32-bit float height per
// pixel of the output world (column x, row y at byte y * rowbytes + x * 4 from data). The host's
// rows need not keep floats aligned (neither the start nor the pitch is promised a multiple of
// 4), so every height is moved bytewise: the one rule the kernel and the per-pixel routine
// share. The view owns nothing; the field lives in a host world.
#pragma once

#include <cstddef>
#include <cstring>

#include "hostapi/pf_world.h"

class HeightRow {
 public:
  explicit HeightRow(unsigned char* start) : start_(start) {}

  float At(A_long x) const {
    float value;
    std::memcpy(&value, start_ + static_cast<std::ptrdiff_t>(x) * 4, sizeof value);
    return value;
  }
  void Add(A_long x, float height) const {
    unsigned char* at = start_ + static_cast<std::ptrdiff_t>(x) * 4;
    float value;
    std::memcpy(&value, at, sizeof value);
    value += height;
    std::memcpy(at, &value, sizeof value);
  }
  // Asks the processor to bring the heights from x on into its caches; changes nothing.
  void Prefetch(A_long x) const { __builtin_prefetch(start_ + static_cast<std::ptrdiff_t>(x) * 4); }
  // Add(first + i, heights[i]) for i from 0 to count - 1.
  void AddRun(A_long first, A_long count, const float* heights) const {
    unsigned char* at = start_ + static_cast<std::ptrdiff_t>(first) * 4;
    for (A_long i = 0; i < count; ++i, at += 4) {
      float value;
      std::memcpy(&value, at, sizeof value);
      value += heights[i];
      std::memcpy(at, &value, sizeof value);
    }
  }

 private:
  unsigned char* start_;
};

class HeightFieldView {
 public:
  HeightFieldView() = default;
  HeightFieldView(void* data, A_long width, A_long height, A_long rowbytes)
      : data_(static_cast<unsigned char*>(data)),
        width_(width),
        height_(height),
        rowbytes_(rowbytes) {}
  explicit HeightFieldView(const PF_EffectWorld& world)
      : HeightFieldView(world.data, world.width, world.height, world.rowbytes) {}

  A_long width() const { return width_; }
  A_long height() const { return height_; }
  HeightRow Row(A_long y) const {
    return HeightRow(data_ + static_cast<std::ptrdiff_t>(y) * rowbytes_);
  }

 private:
  unsigned char* data_ = nullptr;
  A_long width_ = 0;
  A_long height_ = 0;
  A_long rowbytes_ = 0;
};
