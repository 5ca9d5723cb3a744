/*
 * Judges a candidate record against a reference and turns the verdict into text. CompareRecords
 * matches facts by key and frames by position, then hands pairs of frames with equal names to
 * CompareFrame, which measures unequal channels in the unit of their depth and holds them against
 * the tolerances. Findings collect in one Comparison: an entry in mismatches makes the runs
 * disagree, while a tolerated frame only costs them bit identity. Describe works from that
 * finished result alone.
 */
#include "windows/frame_compare.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace wincheck {
namespace {

// Channels lie four to a pixel, row after row: with width 3, index 22 is pixel 5, so (2, 1), and
// channel 2, green.
std::string PixelPlace(const FrameRecord& frame, std::size_t index) {
  static constexpr const char* kChannel[] = {"alpha", "red", "green", "blue"};
  const std::size_t pixel = index / 4;
  // At least 1, so that the division below is defined for a width of 0 or less.
  const std::size_t width = static_cast<std::size_t>(std::max(frame.width, 1));
  std::ostringstream text;
  text << "pixel (" << pixel % width << ", " << pixel / width << ") " << kChannel[index % 4];
  return text.str();
}

std::string FloatText(uint32_t bits) {
  char buffer[48];
  // Nine significant digits tell any two unequal finite floats apart; the bits also separate NaNs
  // with different payloads.
  std::snprintf(buffer, sizeof buffer, "%.9g (0x%08x)",
                static_cast<double>(std::bit_cast<float>(bits)), static_cast<unsigned>(bits));
  return buffer;
}

// Returns the difference of one channel in the unit of its depth, or a negative number when the
// two values are not comparable within tolerance at all.
double ChannelDifference(int depth, uint32_t a, uint32_t b) {
  if (depth != 32) {
    // The values are unsigned, so the smaller is taken from the larger; 213 - 214 would wrap
    // round.
    return a > b ? static_cast<double>(a - b) : static_cast<double>(b - a);
  }
  const float fa = std::bit_cast<float>(a);
  const float fb = std::bit_cast<float>(b);
  if (!std::isfinite(fa) || !std::isfinite(fb)) {
    return -1.0;
  }
  const double da = fa;
  const double db = fb;
  const double scale = std::max(std::fabs(da), std::fabs(db));
  // Covers +0 against -0, the only unequal bit patterns that are numerically equal.
  if (da == db) {
    return 0.0;
  }
  // The scale is above zero here, since two unequal values cannot both be 0. For 214 against
  // 214.00428 the result is about 2e-5.
  return std::fabs(da - db) / scale;
}

bool WithinTolerance(int depth, double difference) {
  // Must come first, because -1 would pass either upper limit below.
  if (difference < 0.0) {
    return false;
  }
  return depth == 32 ? difference <= kFloatRelativeTolerance
                     : difference <= static_cast<double>(kIntegerLevelTolerance);
}

void CompareFrame(const FrameRecord& ref, const FrameRecord& got, Comparison& out) {
  const std::string& name = ref.name;
  // A different result code does not end the comparison; size and pixels are still checked.
  if (ref.result != got.result) {
    out.mismatches.push_back("frame " + name + ": result " + std::to_string(got.result) +
                             ", Linux gave " + std::to_string(ref.result));
  }
  // Equal channel counts also keep got.channels[i] in range in the loop below.
  if (ref.depth != got.depth || ref.width != got.width || ref.height != got.height ||
      ref.channels.size() != got.channels.size()) {
    out.mismatches.push_back("frame " + name + ": depth or size differs from the Linux run");
    return;
  }
  ToleratedFrame tolerated{name, ref.depth, 0, 0.0};
  for (std::size_t i = 0; i < ref.channels.size(); ++i) {
    const uint32_t a = ref.channels[i];
    const uint32_t b = got.channels[i];
    // Bits are compared before any float arithmetic, so identical NaNs count as equal.
    if (a == b) {
      continue;
    }
    const double difference = ChannelDifference(ref.depth, a, b);
    if (!WithinTolerance(ref.depth, difference)) {
      const bool is_float = ref.depth == 32;
      out.mismatches.push_back("frame " + name + ": " + PixelPlace(ref, i) + " is " +
                               (is_float ? FloatText(b) : std::to_string(b)) + ", Linux gave " +
                               (is_float ? FloatText(a) : std::to_string(a)));
      // Stops at the first channel out of tolerance, so a frame gives one pixel message at most
      // and is not listed as tolerated as well.
      return;
    }
    ++tolerated.channels_differing;
    tolerated.worst = std::max(tolerated.worst, difference);
  }
  if (tolerated.channels_differing > 0) {
    out.tolerated.push_back(tolerated);
  }
}

}  // namespace

Comparison CompareRecords(const CheckRecord& reference, const CheckRecord& candidate) {
  Comparison out;
  std::map<std::string, std::string> got_facts;
  for (const Fact& fact : candidate.facts) {
    // A key that occurs twice keeps its last value.
    got_facts[fact.key] = fact.value;
  }
  for (const Fact& fact : reference.facts) {
    const auto found = got_facts.find(fact.key);
    if (found == got_facts.end()) {
      out.mismatches.push_back("fact " + fact.key + " is missing");
    } else if (found->second != fact.value) {
      out.mismatches.push_back("fact " + fact.key + " is '" + found->second + "', Linux gave '" +
                               fact.value + "'");
    }
    if (found != got_facts.end()) {
      // Matched keys are removed, so what is left after the loop are the facts that only the
      // candidate has.
      got_facts.erase(found);
    }
  }
  for (const auto& [key, value] : got_facts) {
    out.mismatches.push_back("fact " + key + " is not in the Linux run");
  }

  if (reference.frames.size() != candidate.frames.size()) {
    out.mismatches.push_back(std::to_string(candidate.frames.size()) + " frames, Linux gave " +
                             std::to_string(reference.frames.size()));
  }
  // Frames beyond the shorter record are reported through the count above alone.
  const std::size_t frames = std::min(reference.frames.size(), candidate.frames.size());
  for (std::size_t i = 0; i < frames; ++i) {
    const FrameRecord& ref = reference.frames[i];
    const FrameRecord& got = candidate.frames[i];
    if (ref.name != got.name) {
      out.mismatches.push_back("frame " + std::to_string(i) + " is " + got.name + ", Linux gave " +
                               ref.name);
      // Pairing is by position, so two swapped frames give two name mismatches and their pixels
      // are not compared.
      continue;
    }
    CompareFrame(ref, got, out);
    ++out.frames_compared;
  }
  return out;
}

std::string Describe(const Comparison& comparison) {
  std::ostringstream text;
  // Mismatches go first: when there are any, tolerated frames are left out of the text.
  if (!comparison.Agree()) {
    text << "pixels or results differ from the Linux run:\n";
    for (const std::string& mismatch : comparison.mismatches) {
      text << "  " << mismatch << '\n';
    }
    return text.str();
  }
  if (comparison.Identical()) {
    text << "equal: all facts and all " << comparison.frames_compared
         << " frames are bit-identical to the Linux run\n";
    return text.str();
  }
  text << "within tolerance: facts and results equal; " << comparison.tolerated.size() << " of "
       << comparison.frames_compared
       << " frames differ from the Linux run in the last bit of the C runtimes' maths:\n";
  for (const ToleratedFrame& frame : comparison.tolerated) {
    text << "  frame " << frame.name << ": " << frame.channels_differing << " channels, ";
    if (frame.depth == 32) {
      text << "largest relative difference " << frame.worst << " (float, tolerance "
           << kFloatRelativeTolerance << ")\n";
    } else {
      text << "largest difference " << frame.worst << " level (" << frame.depth
           << "-bit, tolerance " << kIntegerLevelTolerance << ")\n";
    }
  }
  return text.str();
}

}  // namespace wincheck
