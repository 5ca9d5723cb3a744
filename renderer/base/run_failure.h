// The two kinds of failure the renderer reports, each as one line on stderr: a fault in the
// command line itself (exit code 2), found before anything runs, and a fault found while
// running (exit code 1): input, sequence, output folder, scene file, module or an effect error.
#pragma once

#include <stdexcept>
#include <string>

namespace plinket {

inline constexpr int kExitUsage = 2;
inline constexpr int kExitRuntime = 1;
// A run stopped by Ctrl-C; the shell's convention for SIGINT.
inline constexpr int kExitInterrupted = 130;

class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

class RunError : public std::runtime_error {
 public:
  explicit RunError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace plinket
