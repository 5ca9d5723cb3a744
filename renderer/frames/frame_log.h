// --log-json FILE: one JSON record per frame for farm logs, a line each:
//   {"frame":12,"file":"out/f_0012.png","ms":45.2,"result":"written"}
// result is "written", "skipped" (--skip-existing found the frame whole) or "failed" (with "error",
// the one-line message). Records are appended, each line with one write, so the tasks of a farm
// job can share a file and a re-run adds its records after the earlier ones. Safe to call from
// several threads. Nothing here waits for good: the file is opened without waiting for a
// reader (a FIFO that no program reads is refused), and a write to a pipe or FIFO whose reader
// does not read waits only until two seconds after give_up says so.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace plinket {

class FrameLog {
 public:
  // No file: records go nowhere. Throws RunError when the file cannot be opened for appending.
  // give_up is asked while a write waits for the reader.
  explicit FrameLog(const std::optional<std::string>& path,
                    std::function<bool()> give_up = nullptr);
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  void Record(std::int64_t frame, const std::string& file, double milliseconds,
              const std::string& result, const std::string& error = "");

 private:
  int fd_ = -1;
  std::string path_;
  std::function<bool()> give_up_;
  // When the records waiting for the reader are given up, once give_up has said so; one grace
  // for them all.
  std::optional<std::chrono::steady_clock::time_point> giving_up_;
  std::mutex mutex_;
};

}  // namespace plinket
