/*
 * Turns frame numbers into file names and back. Parse splits a name at its one frame field into
 * the text before it, a digit width and the text after it, and the other methods work from those
 * parts. A path is read by cutting off both texts, parsing the digits and writing the name anew to
 * compare. A name without a field keeps all its text in the prefix.
 */
#include "renderer/frames/frame_pattern.h"

#include <cstdio>
#include <string>

#include "renderer/base/run_failure.h"

namespace plinket {

namespace {

// Parse has already turned "%%" into a single '%', so the doubling has to be restored for a reader
// that takes printf-style fields.
std::string EscapePercent(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    escaped += c;
    if (c == '%') {
      escaped += '%';
    }
  }
  return escaped;
}

}  // namespace

FramePattern FramePattern::Parse(const std::string& text, const std::string& what) {
  FramePattern pattern;
  pattern.text_ = text;
  // Literal text goes to the prefix until a field is met, then to the suffix.
  std::string* side = &pattern.prefix_;
  const auto bad = [&](const std::string& why) {
    return UsageError(what + " \"" + text + "\": " + why +
                      " (use one frame field such as %04d or ####)");
  };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '%') {
      if (i + 1 < text.size() && text[i + 1] == '%') {
        *side += '%';
        i += 2;
        continue;
      }
      std::size_t j = i + 1;
      int width = 0;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
        width = width * 10 + (text[j] - '0');
        // Checked at each digit, so that a long run of digits cannot overflow width.
        if (width > 12) {
          throw bad("the frame field is wider than 12 digits");
        }
        ++j;
      }
      if (j >= text.size() || text[j] != 'd') {
        throw bad("'%' starts no frame field");
      }
      if (pattern.has_field_) {
        throw bad("more than one frame field");
      }
      pattern.has_field_ = true;
      pattern.width_ = width;
      side = &pattern.suffix_;
      i = j + 1;
    } else if (c == '#' || c == '@') {
      std::size_t j = i;
      // Only repeats of the same character join one field, so "##@@" is refused as two.
      while (j < text.size() && text[j] == c) {
        ++j;
      }
      if (pattern.has_field_) {
        throw bad("more than one frame field");
      }
      if (j - i > 12) {
        throw bad("the frame field is wider than 12 digits");
      }
      pattern.has_field_ = true;
      // A lone '#' stands for four digits, the way oiiotool reads it.
      pattern.width_ = c == '#' && j - i == 1 ? 4 : static_cast<int>(j - i);
      side = &pattern.suffix_;
      i = j;
    } else {
      *side += c;
      ++i;
    }
  }
  return pattern;
}

std::string FramePattern::PathFor(std::int64_t frame) const {
  if (!has_field_) {
    return prefix_;
  }
  char digits[32];
  // A width of 0 pads nothing. With a width of at most 12, even the longest 64-bit number fits the
  // buffer.
  std::snprintf(digits, sizeof digits, "%0*lld", width_, static_cast<long long>(frame));
  return prefix_ + digits + suffix_;
}

std::optional<std::int64_t> FramePattern::FrameOf(const std::string& path) const {
  // The path must be longer than both texts together, so they cannot overlap and digits below has
  // at least one character.
  if (!has_field_ || path.size() <= prefix_.size() + suffix_.size() ||
      path.compare(0, prefix_.size(), prefix_) != 0 ||
      path.compare(path.size() - suffix_.size(), suffix_.size(), suffix_) != 0) {
    return std::nullopt;
  }
  const std::string digits =
      path.substr(prefix_.size(), path.size() - prefix_.size() - suffix_.size());
  const std::size_t sign = digits[0] == '-' ? 1 : 0;
  // A number of up to 18 digits fits in 64 bits, so stoll cannot go out of range.
  if (digits.size() == sign || digits.size() - sign > 18 ||
      digits.find_first_not_of("0123456789", sign) != std::string::npos) {
    return std::nullopt;
  }
  const std::int64_t frame = std::stoll(digits);
  // Only the spelling the pattern itself writes: "f_12.png" is no frame of "f_%04d.png".
  if (PathFor(frame) != path) {
    return std::nullopt;
  }
  return frame;
}

std::string FramePattern::FolderText() const {
  // For "shot_%03d/f.png" the prefix is "shot_", which has no slash, so the result is empty.
  const std::size_t slash = prefix_.rfind('/');
  return slash == std::string::npos ? std::string() : prefix_.substr(0, slash + 1);
}

bool FramePattern::FieldInFolderName() const {
  return has_field_ && suffix_.find('/') != std::string::npos;
}

std::string FramePattern::FfmpegPattern() const {
  if (!has_field_) {
    return EscapePercent(prefix_);
  }
  const std::string field = width_ == 0 ? "%d" : "%0" + std::to_string(width_) + "d";
  return EscapePercent(prefix_) + field + EscapePercent(suffix_);
}

bool LooksLikePattern(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#' || text[i] == '@') {
      return true;
    }
    if (text[i] == '%') {
      // Both characters of a "%%" are passed over, so "%%%d" is still recognised by its third '%'.
      if (i + 1 < text.size() && text[i + 1] == '%') {
        ++i;
        continue;
      }
      return true;
    }
  }
  return false;
}

}  // namespace plinket
