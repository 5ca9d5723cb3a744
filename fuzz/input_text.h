// The fuzzer's bytes as the text a user would type: the whole input, or its lines when a target
// needs several values (one option's text per line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plinket_fuzz {

inline std::string AsText(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) {
      return lines;
    }
    start = end + 1;
  }
}

}  // namespace plinket_fuzz
