// Running the built plinket program as a user would, from a test: an argument vector, an
// optional working folder and PATH, and what it printed and returned.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plinket_testing {

struct ProcessResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

struct ProcessOptions {
  std::optional<std::string> working_folder;
  // Replaces PATH for the program (to hide ffmpeg, for instance).
  std::optional<std::string> path;
  // Bytes any one file the program writes may hold, with SIGXFSZ ignored, so that a write past
  // it fails as on a full disk.
  std::optional<long> file_size_limit = std::nullopt;
  // More environment entries, "NAME=value" (LD_LIBRARY_PATH, for instance).
  std::vector<std::string> environment = {};
  // stderr is a pipe nobody reads, as when the program's reader has gone away.
  bool stderr_closed = false;

  static ProcessOptions In(const std::string& folder) {
    ProcessOptions options;
    options.working_folder = folder;
    return options;
  }
  static ProcessOptions WithPath(const std::string& path) {
    ProcessOptions options;
    options.path = path;
    return options;
  }
};

// Runs PLINKET_BINARY with arguments and waits for it.
ProcessResult RunPlinket(const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

// Runs a command line through /bin/sh.
ProcessResult RunShell(const std::string& command);

// Starts it without waiting; Wait collects it.
struct RunningProcess {
  int pid = -1;
  std::string out_file;
  std::string err_file;
};
RunningProcess StartPlinket(const std::vector<std::string>& arguments,
                            const ProcessOptions& options = {});
// The same for any program, by its path.
RunningProcess StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const ProcessOptions& options = {});
ProcessResult Wait(const RunningProcess& process);
// Waits at most limit, calling meanwhile every few milliseconds; a process still running then is
// killed, and there is no result.
std::optional<ProcessResult> WaitAtMost(const RunningProcess& process,
                                        std::chrono::milliseconds limit,
                                        const std::function<void()>& meanwhile = {});

// A fresh, empty folder for one test, removed by the destructor.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Names of the files in the folder (and its subfolders, as relative paths), sorted.
  std::vector<std::string> Files() const;
  // The same for any folder.
  static std::vector<std::string> FilesIn(const std::string& path);

 private:
  std::string path_;
};

}  // namespace plinket_testing
