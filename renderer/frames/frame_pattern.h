// A file name with a frame-number field, for numbered sequences in and out: "%04d" (printf
// style: %d, %0Nd), "#" or "####" (four digits, zero-padded, as oiiotool reads them; a run of
// any other number of '#' pads to that many digits) or "@" (one digit per '@': "@@@" is three).
// A literal '%' is written "%%". A name without a field names one file for every frame.
// Frame numbers longer than the field keep all their digits; a negative one counts its '-'
// in the width, as printf does ("%04d" of -5 is "-005").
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
  // The frame whose PathFor is path, if there is one.
  std::optional<std::int64_t> FrameOf(const std::string& path) const;
  // The text before the field up to its last '/' ("out/" for "out/f_%04d.png", "" for none),
  // and whether the field lies in a folder's name rather than the file's.
  std::string FolderText() const;
  bool FieldInFolderName() const;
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

// Whether text looks like it was meant to be a frame pattern: it contains '#', '@' or a '%'
// that is not "%%".
bool LooksLikePattern(const std::string& text);

}  // namespace plinket
