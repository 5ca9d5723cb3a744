// A file name with a frame-number field, for numbered sequences in and out: "%04d" (printf
// style: %d, %0Nd) or "####" (one '#' per digit, zero-padded). A literal '%' is written "%%".
// A name without a field names one file for every frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plinket {

class FramePattern {
 public:
  // Throws UsageError (naming what) for a malformed field or more than one field.
  static FramePattern Parse(const std::string& text, const std::string& what);

  bool HasField() const { return has_field_; }
  const std::string& Text() const { return text_; }
  std::string PathFor(std::int64_t frame) const;
  // The same name in the form ffmpeg's image sequence reader takes: "%0Nd", literal '%' as
  // "%%".
  std::string FfmpegPattern() const;

 private:
  std::string text_;
  std::string prefix_;
  std::string suffix_;
  bool has_field_ = false;
  int width_ = 0;
};

// Whether text looks like it was meant to be a frame pattern: it contains '#' or a '%' that
// is not "%%".
bool LooksLikePattern(const std::string& text);

}  // namespace plinket
