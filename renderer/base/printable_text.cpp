/*
 * Copies text byte by byte, replacing control bytes with visible escapes.
 */
#include "renderer/base/printable_text.h"

#include <cstdio>

namespace plinket {

std::string Printable(std::string_view text) {
  std::string printable;
  printable.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes would be negative and be escaped as if below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      printable += c;
    } else if (c == '\n') {
      printable += "\\n";
    } else if (c == '\r') {
      printable += "\\r";
    } else if (c == '\t') {
      printable += "\\t";
    } else {
      // Backslash, x, two hex digits and the terminator.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      printable += escape;
    }
  }
  return printable;
}

}  // namespace plinket
