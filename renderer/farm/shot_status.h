// Where a farm job's shot stands, chunk by chunk, from its log (job_log.h): the frames written
// (or found whole by --skip-existing), those whose last record says they failed, with the
// reason, and those with no record at all, which a task never reached (it stopped at an earlier
// fault, was killed, or has not run yet). The shot and its chunks are those of the last job
// the log records, split as plinket render --chunk I/N splits them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/farm/job_log.h"
#include "renderer/frames/frame_range.h"

namespace plinket {

struct ChunkStatus {
  std::int64_t index = 1;
  FrameRange frames;
  // Frames on disk whole: written, or skipped as already there.
  FrameRange done;
  std::int64_t skipped = 0;
  std::vector<LoggedFrame> failed;
  FrameRange missing;

  bool Complete() const { return failed.empty() && missing.Empty(); }
};

struct ShotStatus {
  LoggedJob job;
  FrameRange shot;
  std::vector<ChunkStatus> chunks;
  std::int64_t bad_lines = 0;
  std::int64_t first_bad_line = 0;

  // The indices of the chunks with failed or missing frames, which are also their array tasks.
  std::vector<std::int64_t> Unfinished() const;
  // The frames failed or missing in the whole shot.
  std::int64_t FramesLeft() const;
};

// Throws RunError when the log names no job (it was not written by plinket farm slurm with
// --log-json) or its job's frames or chunks do not make a shot.
ShotStatus StatusOf(const JobLog& log);

// The report plinket farm status prints: a line for the shot, one for each chunk, one for
// each failed frame and one that sums it up; log_name is the log as named on the command line.
std::string StatusReport(const ShotStatus& status, const std::string& log_name);

// sbatch's --array for these indices, in increasing order: "3", "3,7", "2-4,7".
std::string ArrayText(const std::vector<std::int64_t>& indices);

}  // namespace plinket
