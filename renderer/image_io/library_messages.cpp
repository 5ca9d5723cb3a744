/*
 * Points the process's stderr at a memory file while a LibraryMessages lives, then restores it and
 * sorts the catch: libpng's lines are joined into lines_, the rest is written to the real stderr.
 * One process-wide mutex is held from the constructor until Finish, so swaps never nest. It is not
 * recursive: a thread must finish one catcher before it makes another.
 */
#include "renderer/image_io/library_messages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace plinket {

namespace {

std::mutex& Turn() {
  static std::mutex turn;
  return turn;
}

// Writing through stderr moved the offset this descriptor shares, so it is rewound before reading.
std::string ReadAll(int fd) {
  std::string text;
  char block[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) {
    text.append(block, static_cast<std::size_t>(n));
  }
  return text;
}

// libpng's lines start "libpng error: " or "libpng warning: ".
bool IsLibraryLine(std::string_view line) {
  return line.rfind("libpng ", 0) == 0;
}

}  // namespace

LibraryMessages::LibraryMessages() : turn_(Turn()) {
  // Text buffered before the catch belongs to the real stderr, so it goes out before the swap.
  std::fflush(stderr);
  caught_ = ::memfd_create("plinket-library-messages", MFD_CLOEXEC);
  saved_stderr_ = caught_ >= 0 ? ::dup(STDERR_FILENO) : -1;
  if (saved_stderr_ < 0 || ::dup2(caught_, STDERR_FILENO) < 0) {
    // Without a place to catch them, the lines go where they always went.
    if (saved_stderr_ >= 0) {
      ::close(saved_stderr_);
    }
    if (caught_ >= 0) {
      ::close(caught_);
    }
    saved_stderr_ = -1;
    caught_ = -1;
  }
}

LibraryMessages::~LibraryMessages() {
  Finish();
}

std::string LibraryMessages::Finish() {
  // Reached by a second call, such as the destructor's after an explicit Finish, and when the
  // catch could not be set up.
  if (caught_ < 0) {
    return lines_;
  }
  // Flushed while stderr is still the memory file, or buffered library words would escape the
  // catch.
  std::fflush(stderr);
  ::dup2(saved_stderr_, STDERR_FILENO);
  ::close(saved_stderr_);
  const std::string text = ReadAll(caught_);
  ::close(caught_);
  caught_ = -1;
  std::string others;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string_view line(text.data() + start, end - start);
    if (IsLibraryLine(line)) {
      // "libpng error: bad CRC" becomes "bad CRC"; a line without a colon is kept whole.
      line.remove_prefix(line.find(':') == std::string_view::npos ? 0 : line.find(':') + 1);
      while (!line.empty() && (line.front() == ' ')) {
        line.remove_prefix(1);
      }
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.remove_suffix(1);
      }
      if (!line.empty()) {
        lines_ += (lines_.empty() ? "" : "; ") + std::string(line);
      }
    } else {
      others.append(text, start, end - start);
      if (end < text.size()) {
        others += '\n';
      }
    }
    start = end + 1;
  }
  if (!others.empty()) {
    std::fwrite(others.data(), 1, others.size(), stderr);
  }
  // The turn is given up only after the others' lines are out, so the next catcher does not take
  // them for its own.
  if (turn_.owns_lock()) {
    turn_.unlock();
  }
  return lines_;
}

std::string OneLine(const std::string& text) {
  std::string line;
  std::size_t start = 0;
  // Blank lines and trailing returns vanish: "a\r\n\nb" gives "a; b".
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string part = text.substr(start, end - start);
    while (!part.empty() && (part.back() == '\r' || part.back() == ' ')) {
      part.pop_back();
    }
    if (!part.empty()) {
      line += (line.empty() ? "" : "; ") + part;
    }
    start = end + 1;
  }
  return line;
}

std::string WithLibraryWords(const std::string& message, const std::string& words) {
  if (words.empty() || message.find(words) != std::string::npos) {
    return message;
  }
  return message + " (" + words + ")";
}

}  // namespace plinket
