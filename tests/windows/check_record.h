// What one run of the check program saw: exact facts (the property list bytes, set-up answers,
// result codes) and the raw pixels of every rendered frame, in a line-oriented text file that the
// Windows and the Linux run both write and the comparison reads back.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace wincheck {

// Channel storage of one frame: 8- and 16-bit values as they are, float channels as their bit
// patterns, so that the file round-trips exactly.
struct FrameRecord {
  std::string name;
  int32_t result = 0;
  int depth = 8;  // bits per channel: 8, 16 or 32 (float)
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> channels;  // alpha, red, green, blue per pixel, rows top to bottom
};

struct Fact {
  std::string key;
  std::string value;
};

struct CheckRecord {
  std::vector<Fact> facts;
  std::vector<FrameRecord> frames;
};

void WriteCheckRecord(std::ostream& out, const CheckRecord& record);

// Throws std::runtime_error naming the line that does not parse.
CheckRecord ReadCheckRecord(std::istream& in);

}  // namespace wincheck
