/*
 * The writer puts out a magic line, the facts, then for each frame a header and one text line per
 * pixel row; the reader takes the same layout back. Channels are hexadecimal with a width fixed by
 * the depth, so no value is rounded on the way. The reader tells facts from frames by their
 * prefix, and the frame header tells it how many rows follow. Any mismatch ends the reading with
 * an exception, and no partial record is returned.
 */
#include "windows/check_record.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace wincheck {
namespace {

constexpr char kMagic[] = "plinket-check 1";

// One digit covers four bits. The writer pads to this width and the reader insists on it.
int HexDigitsFor(int depth) {
  switch (depth) {
    case 8:
      return 2;
    case 16:
      return 4;
    case 32:
      return 8;
    default:
      throw std::runtime_error("unknown depth " + std::to_string(depth));
  }
}

[[noreturn]] void Fail(int line_number, const std::string& why) {
  throw std::runtime_error("line " + std::to_string(line_number) + ": " + why);
}

}  // namespace

void WriteCheckRecord(std::ostream& out, const CheckRecord& record) {
  out << kMagic << '\n';
  for (const Fact& fact : record.facts) {
    // The reader splits at the first space, so a key must not contain one; a value may, but
    // neither may hold a line break.
    out << "fact " << fact.key << ' ' << fact.value << '\n';
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (const FrameRecord& frame : record.frames) {
    const int digits = HexDigitsFor(frame.depth);
    out << "frame " << frame.name << ' ' << frame.result << ' ' << frame.depth << ' ' << frame.width
        << ' ' << frame.height << '\n';
    // Four channels make a pixel. A frame without channels never enters the loop, so a width of 0
    // does not lead to a division by zero there.
    const std::size_t per_row = static_cast<std::size_t>(frame.width) * 4;
    std::string line;
    for (std::size_t i = 0; i < frame.channels.size(); ++i) {
      const uint32_t v = frame.channels[i];
      // Digits go out from the highest: 0x12ab at 16 bits is shifted by 12, 8, 4 and 0 and gives
      // 12ab.
      for (int d = digits - 1; d >= 0; --d) {
        line.push_back(kHex[(v >> (4 * d)) & 0xF]);
      }
      if ((i + 1) % per_row == 0) {
        out << line << '\n';
        line.clear();
      } else {
        line.push_back(' ');
      }
    }
    if (!line.empty()) {
      out << line << '\n';
    }
  }
}

CheckRecord ReadCheckRecord(std::istream& in) {
  CheckRecord record;
  std::string line;
  int line_number = 1;
  if (!std::getline(in, line) || line != kMagic) {
    Fail(line_number, "not a check record");
  }
  while (std::getline(in, line)) {
    ++line_number;
    if (line.rfind("fact ", 0) == 0) {
      // The search starts after the five characters of the prefix. In "fact ledger balanced" the
      // space is at 11, so the key is the 6 characters from 5 and the value starts at 12.
      const std::size_t space = line.find(' ', 5);
      if (space == std::string::npos) {
        Fail(line_number, "fact without a value");
      }
      record.facts.push_back({line.substr(5, space - 5), line.substr(space + 1)});
      continue;
    }
    if (line.rfind("frame ", 0) != 0) {
      Fail(line_number, "expected a fact or a frame");
    }
    std::istringstream header(line.substr(6));
    FrameRecord frame;
    // Extraction stops at white space, so a frame name with a space would push its remainder into
    // the result field and fail here.
    if (!(header >> frame.name >> frame.result >> frame.depth >> frame.width >> frame.height) ||
        frame.width < 0 || frame.height < 0) {
      Fail(line_number, "bad frame header");
    }
    const int digits = HexDigitsFor(frame.depth);
    const std::size_t count =
        static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4;
    // A frame of height 0, as recorded when a render gave no output, has no rows to read, and the
    // next line is again a fact or a frame.
    frame.channels.reserve(count);
    for (int32_t row = 0; row < frame.height; ++row) {
      if (!std::getline(in, line)) {
        Fail(line_number, "frame " + frame.name + " ends early");
      }
      ++line_number;
      std::istringstream values(line);
      std::string token;
      int32_t in_row = 0;
      while (values >> token) {
        // Checking the length separately catches a lost digit, which would still parse as a valid
        // smaller number.
        if (static_cast<int>(token.size()) != digits) {
          Fail(line_number, "channel '" + token + "' has the wrong width");
        }
        uint32_t v = 0;
        const char* end = token.data() + token.size();
        const auto [stop, error] = std::from_chars(token.data(), end, v, 16);
        // from_chars stops at the first foreign character without an error, so "0g" is caught only
        // by stop not reaching the end.
        if (error != std::errc() || stop != end) {
          Fail(line_number, "channel '" + token + "' is not hexadecimal");
        }
        frame.channels.push_back(v);
        ++in_row;
      }
      // Rows are checked one by one, so an error names the row concerned: a width of 2 needs 8
      // channels.
      if (in_row != frame.width * 4) {
        Fail(line_number,
             "row of frame " + frame.name + " has " + std::to_string(in_row) + " channels");
      }
    }
    record.frames.push_back(std::move(frame));
  }
  return record;
}

}  // namespace wincheck
