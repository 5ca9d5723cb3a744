// Another program run to its end from the renderer (ffmpeg for previews, sbatch for the farm):
// started directly with an argument vector and found on PATH, never through a shell, so no
// argument is ever read as shell text. Its standard input is the given text (or nothing), its
// output and messages are collected.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plinket {

struct ChildResult {
  // False when the program is not on PATH; nothing ran then.
  bool found = false;
  // The exit status, or 128 + the signal that ended it.
  int exit_code = 0;
  std::string out;
  std::string err;
  // Ended early because should_stop asked for it.
  bool stopped = false;
};

// Runs arguments[0] with arguments and waits for it; throws RunError when it cannot be started
// for another reason than not being there. should_stop, when given, is polled while the program
// runs; when it answers true the program is ended with SIGTERM and waited for.
ChildResult RunChild(const std::vector<std::string>& arguments, const std::string& input = "",
                     const std::function<bool()>& should_stop = {});

// The last non-empty line of a program's messages, for a one-line error.
std::string LastLine(const std::string& text);

}  // namespace plinket
