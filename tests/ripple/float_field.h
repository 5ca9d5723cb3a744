// A height field owned by a test: one float per pixel in rows padded past the width, with the
// padding filled with a marker so that a write beyond a row's last pixel shows. The data may
// start start_offset bytes into its buffer, so rows that are not float-aligned can be had.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "hostapi/pf_world.h"

namespace testing_support {

class FloatField {
 public:
  static constexpr unsigned char kPadding = 0xA5;

  FloatField(A_long width, A_long height, A_long padding_bytes = 12, A_long start_offset = 0)
      : start_offset_(start_offset),
        bytes_(static_cast<std::size_t>((width * 4 + padding_bytes) * height + start_offset),
               kPadding) {
    world_.width = width;
    world_.height = height;
    world_.rowbytes = width * 4 + padding_bytes;
    world_.data = reinterpret_cast<PF_Pixel*>(bytes_.data() + start_offset);
    Fill([](A_long, A_long) { return 0.0f; });
  }
  FloatField(const FloatField&) = delete;
  FloatField& operator=(const FloatField&) = delete;

  PF_EffectWorld& world() { return world_; }
  A_long width() const { return world_.width; }
  A_long height() const { return world_.height; }

  float At(A_long x, A_long y) const {
    float value;
    std::memcpy(&value, Address(x, y), sizeof value);
    return value;
  }

  template <typename ValueOf>
  void Fill(ValueOf value_of) {
    for (A_long y = 0; y < height(); ++y) {
      for (A_long x = 0; x < width(); ++x) {
        const float value = value_of(x, y);
        std::memcpy(Address(x, y), &value, sizeof value);
      }
    }
  }

  bool PaddingIntact() const {
    for (A_long y = 0; y < height(); ++y) {
      for (A_long b = width() * 4; b < world_.rowbytes; ++b) {
        if (bytes_[static_cast<std::size_t>(start_offset_ + y * world_.rowbytes + b)] != kPadding) {
          return false;
        }
      }
    }
    return true;
  }

  // Pixels whose bytes differ from +0.0.
  A_long ChangedCount() const {
    A_long count = 0;
    for (A_long y = 0; y < height(); ++y) {
      for (A_long x = 0; x < width(); ++x) {
        const float zero = 0.0f;
        count += std::memcmp(Address(x, y), &zero, sizeof zero) != 0 ? 1 : 0;
      }
    }
    return count;
  }

 private:
  const unsigned char* Address(A_long x, A_long y) const {
    return bytes_.data() + static_cast<std::size_t>(start_offset_ + y * world_.rowbytes + x * 4);
  }
  unsigned char* Address(A_long x, A_long y) {
    return bytes_.data() + static_cast<std::size_t>(start_offset_ + y * world_.rowbytes + x * 4);
  }

  A_long start_offset_;
  std::vector<unsigned char> bytes_;
  PF_EffectWorld world_{};
};

}  // namespace testing_support
