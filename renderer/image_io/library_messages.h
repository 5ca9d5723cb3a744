// Some image libraries print their own lines on stderr before they report a fault (libpng
// prints "libpng error: ..." and then hands the same words to OpenImageIO). While one of these
// is alive, whatever lands on stderr is caught instead, so the fault can be reported as one
// line of ours. stderr is the process's, so catchers take turns; lines that others wrote
// meanwhile are passed on when the catcher ends.
#pragma once

#include <mutex>
#include <string>

namespace plinket {

class LibraryMessages {
 public:
  LibraryMessages();
  ~LibraryMessages();
  LibraryMessages(const LibraryMessages&) = delete;
  LibraryMessages& operator=(const LibraryMessages&) = delete;

  // Ends the catch and gives the libraries' lines, joined by "; " (empty when none).
  std::string Finish();

 private:
  std::unique_lock<std::mutex> turn_;
  int saved_stderr_ = -1;
  int caught_ = -1;
  std::string lines_;
};

// A library's message of several lines (libpng's reader adds two of its own) on one line.
std::string OneLine(const std::string& text);

// Adds the caught words to message unless message already holds them.
std::string WithLibraryWords(const std::string& message, const std::string& words);

}  // namespace plinket
