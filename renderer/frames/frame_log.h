// --log-json FILE: one JSON record per frame for farm logs, a line each:
//   {"frame":12,"file":"out/f_0012.png","ms":45.2,"result":"written",
//    "started":"2024-05-01T10:11:12.300Z","ended":"2024-05-01T10:11:12.345Z","host":"node4",
//    "job":"58","array_job":"55","task":"3","chunk":"3/6"}
// result is "written", "skipped" (--skip-existing found the frame whole) or "failed" (with "error",
// the one-line message); the times are the frame's, in UTC; job, array_job and task are Slurm's
// ids (only within a Slurm job) and chunk the run's --chunk (only with one), so that a farm's
// log says where each frame was rendered (task_identity.h). Records are appended, each line with
// one write, so the tasks of a farm job can share a file and a re-run adds its records after the
// earlier ones. Safe to call from several threads. Nothing here waits for good: the file is opened
// without waiting for a reader (a FIFO that no program reads is refused), and a write to a pipe or
// FIFO whose reader does not read waits only until two seconds after give_up says so.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "renderer/frames/task_identity.h"

namespace plinket {

class FrameLog {
 public:
  // No file: records go nowhere. Throws RunError when the file cannot be opened for appending.
  // give_up is asked while a write waits for the reader; identity goes into every frame's record.
  explicit FrameLog(const std::optional<std::string>& path, std::function<bool()> give_up = nullptr,
                    TaskIdentity identity = {});
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  void Record(std::int64_t frame, const std::string& file, double milliseconds,
              const std::string& result, const std::string& error = "");

  // Appends a record of another kind, a JSON object on one line without its newline, as a
  // frame's is appended (plinket farm slurm's record of the job it submitted).
  void Append(const std::string& record);

 private:
  int fd_ = -1;
  std::string path_;
  std::function<bool()> give_up_;
  TaskIdentity identity_;
  // When the records waiting for the reader are given up, once give_up has said so; one grace
  // for them all.
  std::optional<std::chrono::steady_clock::time_point> giving_up_;
  std::mutex mutex_;
};

}  // namespace plinket
