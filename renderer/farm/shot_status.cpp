/*
 * Works out from a farm log how far its last job's shot has come, and words the result. StatusOf
 * splits the shot into the job's chunks and sorts each chunk's frames into done, failed and
 * missing by their logged records, with SpanBuilder gathering the done and missing ones into
 * ranges. Unfinished and FramesLeft derive their answers from those chunks, and StatusReport
 * prints them, with ArrayText shortening the list of chunk numbers.
 */
#include "renderer/farm/shot_status.h"

#include "renderer/base/printable_text.h"
#include "renderer/base/run_failure.h"

namespace plinket {

namespace {

// Frames in increasing order, gathered into spans as they come, each span with its own step.
class SpanBuilder {
 public:
  // Frames must come in strictly increasing order. For 1, 3, 5, 6 the span 1-1 takes step 2 from
  // frame 3 and grows to 5; 6 is only 1 further on, so it starts a new span.
  void Add(std::int64_t frame) {
    if (!spans_.empty()) {
      FrameSpan& span = spans_.back();
      // A span of one frame has no real step yet, so the next frame sets it and always joins,
      // however far away it is.
      if (span.first == span.last) {
        span.step = frame - span.last;
      }
      if (frame - span.last == span.step) {
        span.last = frame;
        return;
      }
    }
    spans_.push_back(FrameSpan{frame, frame, 1});
  }
  // Moves the spans out, so call it once, after the last Add.
  FrameRange Range() { return FrameRange(std::move(spans_)); }

 private:
  std::vector<FrameSpan> spans_;
};

std::string Plural(std::int64_t count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// Where and when a failed frame ran, as far as its record says: "node4, job 55 task 3, at ...".
std::string WhereItRan(const LoggedFrame& frame) {
  std::string where = frame.host.empty() ? "" : "on " + frame.host;
  // The task is named only along with its array job; a task without one is left out.
  if (!frame.array_job.empty()) {
    where += (where.empty() ? "" : ", ") + ("job " + frame.array_job) +
             (frame.task.empty() ? "" : " task " + frame.task);
  }
  if (!frame.ended.empty()) {
    where += (where.empty() ? "" : ", ") + ("at " + frame.ended);
  }
  return where.empty() ? "" : " (" + where + ")";
}

}  // namespace

// StatusOf adds chunks by rising index, so the result is ascending, as ArrayText needs to find
// runs.
std::vector<std::int64_t> ShotStatus::Unfinished() const {
  std::vector<std::int64_t> indices;
  for (const ChunkStatus& chunk : chunks) {
    if (!chunk.Complete()) {
      indices.push_back(chunk.index);
    }
  }
  return indices;
}

std::int64_t ShotStatus::FramesLeft() const {
  std::int64_t left = 0;
  for (const ChunkStatus& chunk : chunks) {
    left += static_cast<std::int64_t>(chunk.failed.size()) + chunk.missing.Count();
  }
  return left;
}

// The last job alone sets the shot and its chunks, while frame records count whichever job wrote
// them. Records of frames outside that shot are not looked up.
ShotStatus StatusOf(const JobLog& log) {
  if (log.jobs.empty()) {
    throw RunError(
        "the log names no job; plinket farm slurm writes one into the --log-json it is given");
  }
  ShotStatus status;
  status.job = log.jobs.back();
  status.bad_lines = log.bad_lines;
  status.first_bad_line = log.first_bad_line;
  try {
    status.shot = ParseFrameList(status.job.frames, "frames");
  } catch (const UsageError& fault) {
    // The frame list comes from the log rather than the command line, so its UsageError is passed
    // on as a RunError.
    throw RunError("the log's job " + status.job.job + " names no shot: " + fault.what());
  }
  // Also bounds the loop below: a garbled chunk count cannot make it run for more turns than the
  // shot has frames.
  if (status.shot.Count() < status.job.chunks) {
    throw RunError("the log's job " + status.job.job + " has more chunks than frames");
  }
  for (std::int64_t index = 1; index <= status.job.chunks; ++index) {
    ChunkStatus chunk;
    chunk.index = index;
    chunk.frames = ChunkOf(status.shot, ChunkChoice{index, status.job.chunks});
    SpanBuilder done;
    SpanBuilder missing;
    // Each frame lands in exactly one of missing, failed or done. A skipped frame is done as well,
    // so skipped counts a part of done and is not to be added to it.
    chunk.frames.ForEach([&](std::int64_t frame) {
      const auto found = log.frames.find(frame);
      if (found == log.frames.end()) {
        missing.Add(frame);
      } else if (found->second.result == "failed") {
        chunk.failed.push_back(found->second);
      } else {
        done.Add(frame);
        chunk.skipped += found->second.result == "skipped" ? 1 : 0;
      }
    });
    chunk.done = done.Range();
    chunk.missing = missing.Range();
    status.chunks.push_back(std::move(chunk));
  }
  return status;
}

std::string StatusReport(const ShotStatus& status, const std::string& log_name) {
  const std::string chunks = std::to_string(status.chunks.size());
  std::string report = "Shot: " + Plural(status.shot.Count(), "frame") + " (" +
                       status.shot.Describe() + ") in " + chunks + " chunks; last job " +
                       Printable(status.job.job) + " (array " + Printable(status.job.array) +
                       "), submitted " + Printable(status.job.submitted) + "\n";
  for (const ChunkStatus& chunk : status.chunks) {
    report += "chunk " + std::to_string(chunk.index) + "/" + chunks + " (" +
              chunk.frames.Describe() + "): ";
    // The count includes the skipped frames: 10 done with 4 of them skipped reads "10 written (4
    // of them already on disk)".
    std::string done = std::to_string(chunk.done.Count()) + " written";
    if (chunk.skipped > 0) {
      done += " (" + std::to_string(chunk.skipped) + " of them already on disk)";
    }
    if (chunk.Complete()) {
      report += "complete, " + done + "\n";
      continue;
    }
    report += done;
    if (!chunk.failed.empty()) {
      report += ", " + std::to_string(chunk.failed.size()) + " failed";
    }
    if (!chunk.missing.Empty()) {
      report += ", " + std::to_string(chunk.missing.Count()) + " missing (" +
                chunk.missing.Describe() + ")";
    }
    report += "\n";
    for (const LoggedFrame& frame : chunk.failed) {
      report += "  frame " + std::to_string(frame.frame) + " failed" +
                Printable(WhereItRan(frame)) + ": " +
                Printable(frame.error.empty() ? "no reason given" : frame.error) + "\n";
    }
  }
  // Chooses the closing line by the same test as the exit code of RunFarmStatus, so the two agree.
  const std::vector<std::int64_t> unfinished = status.Unfinished();
  if (unfinished.empty()) {
    return report + "Complete: all " + Plural(status.shot.Count(), "frame") + " written\n";
  }
  return report + "Incomplete: " + std::to_string(status.FramesLeft()) + " of " +
         Plural(status.shot.Count(), "frame") + " failed or missing, in " +
         (unfinished.size() == 1 ? "chunk " : "chunks ") + ArrayText(unfinished) +
         "; plinket farm resume " + Printable(log_name) + " renders them again\n";
}

// Writes runs of neighbouring indices as first-last: 1, 2, 3, 5 becomes "1-3,5". No indices give
// an empty text, which RecordOf would log as the whole array; RunFarmResume returns before that
// can happen.
std::string ArrayText(const std::vector<std::int64_t>& indices) {
  std::string text;
  for (std::size_t i = 0; i < indices.size();) {
    std::size_t last = i;
    while (last + 1 < indices.size() && indices[last + 1] == indices[last] + 1) {
      ++last;
    }
    text += (text.empty() ? "" : ",") + std::to_string(indices[i]) +
            (last > i ? "-" + std::to_string(indices[last]) : "");
    // Continues after the run just written, which is why the loop header has no increment.
    i = last + 1;
  }
  return text;
}

}  // namespace plinket
