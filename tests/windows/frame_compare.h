// Compares the Windows run with the Linux run. Facts, frame names, sizes and result codes must
// match exactly; pixels must be equal or differ only as far as the two C runtimes' maths may
// differ in the last bit: one level at 8 and 16 bits, a relative 1e-5 in float.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "windows/check_record.h"

namespace wincheck {

inline constexpr double kFloatRelativeTolerance = 1e-5;
inline constexpr uint32_t kIntegerLevelTolerance = 1;

// Pixels of one frame that differ but stay within tolerance.
struct ToleratedFrame {
  std::string name;
  int depth = 8;
  std::size_t channels_differing = 0;
  double worst = 0.0;  // levels at 8 and 16 bits, relative difference in float
};

struct Comparison {
  std::vector<std::string> mismatches;  // empty when the runs agree
  std::vector<ToleratedFrame> tolerated;
  std::size_t frames_compared = 0;

  bool Agree() const { return mismatches.empty(); }
  bool Identical() const { return mismatches.empty() && tolerated.empty(); }
};

Comparison CompareRecords(const CheckRecord& reference, const CheckRecord& candidate);

// Human-readable outcome: each mismatch, or which frames were within tolerance and by how much.
std::string Describe(const Comparison& comparison);

}  // namespace wincheck
