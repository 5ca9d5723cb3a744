/*
 * Turns the frame options into a list of stepped spans and answers questions about it by
 * arithmetic on the spans. ParseFrameRange picks the option: a list goes through ParseFrameList
 * and ParseItem, while a single frame or a duration becomes one span. Counting, indexing and
 * slicing rely on the spans being in increasing order without overlap, and on the last frame of a
 * span being one its step reaches. ChunkOf cuts a share out of a finished range with Slice.
 */
#include "renderer/frames/frame_range.h"

#include <algorithm>
#include <cmath>

#include "renderer/base/number_text.h"
#include "renderer/base/run_failure.h"

namespace plinket {

namespace {

constexpr char kListForm[] = "expected e.g. 12, 0-89, 1-100x5 or 1,5,9";

std::int64_t FrameNumber(std::string_view text, const std::string& option) {
  const auto value = ParseInteger(text);
  if (!value) {
    throw UsageError(option + ": \"" + std::string(text) + "\" is not a frame number (" +
                     kListForm + ")");
  }
  // Both ends of a typed range pass this check, so their distance is at most 20,000,000 and the
  // span arithmetic stays far from overflow.
  if (*value < -kMaxFrame || *value > kMaxFrame) {
    throw UsageError(option + ": frame numbers run from " + std::to_string(-kMaxFrame) + " to " +
                     std::to_string(kMaxFrame));
  }
  return *value;
}

// One item of a list: "5", "-3", "1-10", "-10--1", "1-100x5".
FrameSpan ParseItem(std::string_view item, const std::string& option) {
  if (item.empty()) {
    throw UsageError(option + " has an empty item (" + kListForm + ")");
  }
  std::string_view range = item;
  std::int64_t step = 1;
  if (const std::size_t x = item.find('x'); x != std::string_view::npos) {
    range = item.substr(0, x);
    const auto value = ParseInteger(item.substr(x + 1));
    if (!value) {
      throw UsageError(option + ": \"" + std::string(item) + "\" has no whole step after 'x' (" +
                       kListForm + ")");
    }
    if (*value < 1) {
      throw UsageError(option + ": the step of \"" + std::string(item) + "\" must be 1 or more");
    }
    // A step beyond 20,000,000 reaches no second frame anyway, so capping it at 20,000,001 changes
    // no result and keeps later sums small.
    step = std::min(*value, 2 * kMaxFrame + 1);
  }
  // The separator is the first '-' after the first character, so a leading '-' is the sign of
  // the first frame and "-10--1" reads as -10 to -1.
  const std::size_t dash = range.find('-', 1);
  if (dash == std::string_view::npos) {
    // The length comparison catches "5x1", whose step of 1 would otherwise look like no step at
    // all.
    if (step != 1 || range.size() != item.size()) {
      throw UsageError(option + ": a step needs a range, as in 1-100x5, not \"" +
                       std::string(item) + "\"");
    }
    const std::int64_t frame = FrameNumber(range, option);
    return FrameSpan{frame, frame, 1};
  }
  // In 1-100x5 the distance of 99 holds 19 whole steps, so the span ends on 96. ForEach stops when
  // it meets last exactly, so last has to be a frame of the span.
  const std::int64_t first = FrameNumber(range.substr(0, dash), option);
  const std::int64_t last = FrameNumber(range.substr(dash + 1), option);
  if (last < first) {
    throw UsageError(option + ": \"" + std::string(item) +
                     "\" is reversed: the last frame comes before the first");
  }
  // The span ends on the last frame the step reaches.
  return FrameSpan{first, first + (last - first) / step * step, step};
}

}  // namespace

FrameRange FrameRange::Between(std::int64_t first, std::int64_t last) {
  return FrameRange({FrameSpan{first, last, 1}});
}

// The order of the spans is not checked here; it is up to the caller.
FrameRange::FrameRange(std::vector<FrameSpan> spans) : spans_(std::move(spans)) {
  for (const FrameSpan& span : spans_) {
    count_ += span.Count();
  }
}

std::int64_t FrameRange::At(std::int64_t index) const {
  for (const FrameSpan& span : spans_) {
    const std::int64_t count = span.Count();
    // In 1-10,20-30x2, index 12 passes the 10 frames of the first span and becomes 2 in the
    // second, which is frame 24.
    if (index < count) {
      return span.first + index * span.step;
    }
    index -= count;
  }
  return spans_.back().last;
}

bool FrameRange::Contiguous() const {
  // The frames are distinct and increasing, so the count is enough: 1-3,4-6 is contiguous although
  // it has two spans, and 1,3 is not.
  return !Empty() && Last() - First() + 1 == count_;
}

bool FrameRange::Contains(std::int64_t frame) const {
  return std::any_of(spans_.begin(), spans_.end(), [&](const FrameSpan& span) {
    return frame >= span.first && frame <= span.last && (frame - span.first) % span.step == 0;
  });
}

FrameRange FrameRange::Slice(std::int64_t begin, std::int64_t count) const {
  begin = std::clamp<std::int64_t>(begin, 0, count_);
  std::int64_t end = std::clamp<std::int64_t>(begin + std::max<std::int64_t>(count, 0), 0, count_);
  std::vector<FrameSpan> kept;
  std::int64_t offset = 0;
  for (const FrameSpan& span : spans_) {
    const std::int64_t span_count = span.Count();
    // offset is the index of the span's first frame in the whole range; from and to are indices
    // within the span. Taking 4 frames from index 8 of 1-10,20-30x2 gives from 8, to 10 in the
    // first span and 0, 2 in the second, so 9-10,20-22x2 is kept. A span outside the slice ends up
    // with from at or above to.
    const std::int64_t from = std::max(begin, offset) - offset;
    const std::int64_t to = std::min(end, offset + span_count) - offset;
    if (from < to) {
      kept.push_back(
          FrameSpan{span.first + from * span.step, span.first + (to - 1) * span.step, span.step});
    }
    offset += span_count;
  }
  return FrameRange(std::move(kept));
}

std::string FrameRange::Describe() const {
  std::string text;
  for (const FrameSpan& span : spans_) {
    text += text.empty() ? "" : ",";
    text += std::to_string(span.first);
    // A span of one frame is written without its step, which ParseItem would refuse.
    if (span.last != span.first) {
      text += "-" + std::to_string(span.last);
      if (span.step != 1) {
        text += "x" + std::to_string(span.step);
      }
    }
  }
  return text;
}

FrameRange ParseFrameList(std::string_view text, const std::string& option) {
  std::vector<FrameSpan> spans;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const FrameSpan span = ParseItem(
        Trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start)), option);
    // Compared with the last frame reached, not the end typed: 1-10x4 stops at 9, so 10 may
    // follow. Interleaved items such as 1-9x4,3 are refused.
    if (!spans.empty() && span.first <= spans.back().last) {
      throw UsageError(option + ": frame " + std::to_string(span.first) + " comes after frame " +
                       std::to_string(spans.back().last) +
                       "; list the frames in increasing order, each once");
    }
    spans.push_back(span);
    if (comma == std::string_view::npos) {
      break;
    }
    start = comma + 1;
  }
  return FrameRange(std::move(spans));
}

ChunkChoice ParseChunk(std::string_view text) {
  const std::string option = "--chunk \"" + std::string(text) + "\"";
  const std::size_t slash = text.find('/');
  const auto index =
      slash == std::string_view::npos ? std::nullopt : ParseInteger(Trim(text.substr(0, slash)));
  const auto count =
      slash == std::string_view::npos ? std::nullopt : ParseInteger(Trim(text.substr(slash + 1)));
  if (!index || !count) {
    throw UsageError(option + " is not I/N (the I-th of N chunks, e.g. 2/6)");
  }
  if (*count < 1 || *count > kMaxFrame) {
    throw UsageError(option + ": N must lie in 1 to " + std::to_string(kMaxFrame));
  }
  if (*index < 1 || *index > *count) {
    throw UsageError(option + ": I must lie in 1 to " + std::to_string(*count));
  }
  return ChunkChoice{*index, *count};
}

FrameRange ChunkOf(const FrameRange& frames, const ChunkChoice& chunk) {
  // 20 frames in 6 chunks give 3 each and 5 in the last. With fewer frames than chunks the size is
  // 0, so the last chunk holds everything and the others are empty.
  const std::int64_t size = frames.Count() / chunk.count;
  const std::int64_t begin = (chunk.index - 1) * size;
  const std::int64_t count = chunk.index == chunk.count ? frames.Count() - begin : size;
  return frames.Slice(begin, count);
}

namespace {

FrameRange FromDuration(const std::string& text, const FrameRate& rate) {
  const std::string option = "--duration " + text;
  const auto seconds = ParseNumber(Trim(text));
  if (!seconds) {
    throw UsageError(option + " is not a number of seconds");
  }
  // Frames whose start lies before the end of the duration, so 3 s at 29.97 is 90 frames.
  const double frames = *seconds * rate.time_scale / rate.time_step;
  // Written as a negation so that a NaN is refused along with zero and negative values.
  if (!(frames > 0)) {
    throw UsageError(option + " holds no frame");
  }
  // Must come before the cast below, which is undefined for a double that does not fit the
  // integer.
  if (frames > kMaxFrame) {
    throw UsageError(option + " is longer than " + std::to_string(kMaxFrame) + " frames");
  }
  // Frame 0 starts at 0, within any positive duration, however short: the tolerance for the
  // rounding of the rate must not leave the run with no frame at all.
  const auto count = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(frames - 1e-9)));
  // A product that rounding leaves just above a whole number, such as 90.0000000001, still counts
  // as 90 and gives frames 0 to 89.
  return FrameRange::Between(0, count - 1);
}

}  // namespace

FrameRange ParseFrameRange(const FrameRangeText& text, const FrameRate& rate) {
  const int given = (text.frame ? 1 : 0) + (text.frames ? 1 : 0) + (text.duration ? 1 : 0);
  if (given > 1) {
    throw UsageError("give only one of --frame, --frames and --duration");
  }
  if (text.frame) {
    const std::int64_t frame = FrameNumber(Trim(*text.frame), "--frame " + *text.frame);
    return FrameRange::Between(frame, frame);
  }
  if (text.frames) {
    return ParseFrameList(*text.frames, "--frames " + *text.frames);
  }
  // Without a choice, three seconds from frame 0.
  return FromDuration(text.duration.value_or("3"), rate);
}

}  // namespace plinket
