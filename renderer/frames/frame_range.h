// Which frames a run renders, as frame numbers (negative ones too): one or more runs of
// frames, each from its first to its last in steps, in increasing order. The frames are never
// listed one by one, so a range of millions costs no memory; they are counted, indexed and
// visited in order. Chosen with --frame N, --frames LIST (see ParseFrameList) or --duration
// SECONDS from frame 0 (default 3 seconds); a sequence input without any of them renders the
// frames it has on disk. Frame f is rendered at host time f * time_step of the run's rate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/frames/frame_rate.h"

namespace plinket {

// first, first + step, ... up to last, which is itself one of the frames.
struct FrameSpan {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t step = 1;

  std::int64_t Count() const { return (last - first) / step + 1; }
};

class FrameRange {
 public:
  // No frame at all.
  FrameRange() = default;
  // Every frame from first to last, both included; first <= last.
  static FrameRange Between(std::int64_t first, std::int64_t last);
  // Spans in increasing order, each beginning after the one before it ends.
  explicit FrameRange(std::vector<FrameSpan> spans);

  std::int64_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // The lowest and the highest frame; the range must not be empty.
  std::int64_t First() const { return spans_.front().first; }
  std::int64_t Last() const { return spans_.back().last; }
  // The index-th frame in order, 0 <= index < Count().
  std::int64_t At(std::int64_t index) const;
  // Whether the frames run First() to Last() with none left out.
  bool Contiguous() const;
  bool Contains(std::int64_t frame) const;
  // The frames with indices begin .. begin + count - 1, clipped to the range.
  FrameRange Slice(std::int64_t begin, std::int64_t count) const;
  const std::vector<FrameSpan>& spans() const { return spans_; }

  // Calls visit(frame) for every frame in order.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (const FrameSpan& span : spans_) {
      for (std::int64_t frame = span.first;; frame += span.step) {
        visit(frame);
        if (frame == span.last) {
          break;
        }
      }
    }
  }

  // "5", "1-10", "1-100x5", "1,5,9": the form ParseFrameList reads back.
  std::string Describe() const;

 private:
  std::vector<FrameSpan> spans_;
  std::int64_t count_ = 0;
};

// Frame numbers stay well inside the host's 32-bit clock at any sensible rate.
inline constexpr std::int64_t kMaxFrame = 10'000'000;

// The --frames grammar: comma-separated items, each a frame ("5", "-3"), a range of frames
// with both ends included ("1-10", "-10--1") or a range in steps ("1-100x5": 1, 6, .., 96),
// items in increasing order ("1,5,9", "1-10,20-30x2"). Frame numbers lie in -kMaxFrame to
// kMaxFrame. Throws UsageError naming option and the fault: a malformed item, a reversed range,
// a step below 1, items out of order or overlapping.
FrameRange ParseFrameList(std::string_view text, const std::string& option);

// The --chunk grammar "I/N": the I-th of N chunks, 1 <= I <= N.
struct ChunkChoice {
  std::int64_t index = 1;
  std::int64_t count = 1;
};
ChunkChoice ParseChunk(std::string_view text);

// The I-th of N contiguous chunks of frames, in order: each holds Count() / N frames and the
// last one the remainder too, so the chunks together hold every frame once.
FrameRange ChunkOf(const FrameRange& frames, const ChunkChoice& chunk);

struct FrameRangeText {
  std::optional<std::string> frame;
  std::optional<std::string> frames;
  std::optional<std::string> duration;

  bool Given() const { return frame || frames || duration; }
};

// Throws UsageError for more than one of the three, a malformed list, or a duration that holds
// no frame; without any of them, three seconds from frame 0.
FrameRange ParseFrameRange(const FrameRangeText& text, const FrameRate& rate);

}  // namespace plinket
