// A farm job's shared --log-json read back: the records of its frames (frame_log.h) and the
// record that plinket farm slurm and farm resume append for each job they submit, which holds
// what a resubmission needs (the program, the folder, the render options, the chunks, sbatch's
// arguments). A line that is not a record of either kind (torn by a task killed as it wrote,
// or garbage) is counted and passed over, so one bad line never hides the rest.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

namespace plinket {

struct LoggedFrame {
  std::int64_t frame = 0;
  std::string file;
  // "written", "skipped" or "failed" (with error).
  std::string result;
  std::string error;
  // Where and when it ran; empty in the records of older runs, which carried none.
  std::string ended;
  std::string host;
  std::string array_job;
  std::string task;
};

// A job as submitted: its array tasks render `program render RENDER_ARGUMENTS --chunk I/CHUNKS`
// in folder for each index I of array.
struct LoggedJob {
  std::string job;
  std::string submitted;
  std::string host;
  std::string program;
  std::string folder;
  std::vector<std::string> render_arguments;
  std::vector<std::string> sbatch_arguments;
  std::int64_t chunks = 1;
  // The shot's frames, in the form --frames reads.
  std::string frames;
  // sbatch's --array: "1-6", "3,5".
  std::string array;
};

struct JobLog {
  // In the order they were appended.
  std::vector<LoggedJob> jobs;
  // Each frame's last record: a frame rendered again is what its last run made of it.
  std::map<std::int64_t, LoggedFrame> frames;
  std::int64_t bad_lines = 0;
  // The number, from 1, of the first bad line.
  std::int64_t first_bad_line = 0;
};

JobLog ReadJobLog(std::istream& in);

// The record of a submitted job, a JSON object on one line.
std::string JobRecord(const LoggedJob& job);

}  // namespace plinket
