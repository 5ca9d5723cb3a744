/*
 * Turns the lines of a farm log into frame and job records, and a submitted job back into such a
 * line. ReadJobLog sorts each line by the key it holds and hands it to ReadFrame or ReadJob, which
 * check the fields through Text and ReadWords and return false when one does not fit. JobRecord
 * writes the keys that ReadJob looks up, so the two must change together.
 */
#include "renderer/farm/job_log.h"

#include <nlohmann/json.hpp>

namespace plinket {

namespace {

using Json = nlohmann::json;

// An absent field passes unless it is required, and leaves target as it was. A field of another
// type, null included, fails even when optional.
bool Text(const Json& record, const char* name, std::string& target, bool required = false) {
  const auto found = record.find(name);
  if (found == record.end()) {
    return !required;
  }
  if (!found->is_string()) {
    return false;
  }
  target = found->get<std::string>();
  return true;
}

bool ReadFrame(const Json& record, LoggedFrame& frame) {
  // at() throws when the key is absent, so the caller must have found "frame" first, as ReadJobLog
  // does.
  const Json& number = record.at("frame");
  if (!number.is_number_integer()) {
    return false;
  }
  frame.frame = number.get<std::int64_t>();
  if (!Text(record, "result", frame.result, true) || !Text(record, "file", frame.file) ||
      !Text(record, "error", frame.error) || !Text(record, "ended", frame.ended) ||
      !Text(record, "host", frame.host) || !Text(record, "array_job", frame.array_job) ||
      !Text(record, "task", frame.task)) {
    return false;
  }
  // StatusOf counts a frame that is neither absent nor failed as done, so an unknown result has to
  // be refused here.
  return frame.result == "written" || frame.result == "skipped" || frame.result == "failed";
}

// The array must be present but may be empty. Words are appended, so target has to start empty.
bool ReadWords(const Json& record, const char* name, std::vector<std::string>& target) {
  const auto found = record.find(name);
  if (found == record.end() || !found->is_array()) {
    return false;
  }
  for (const Json& word : *found) {
    if (!word.is_string()) {
      return false;
    }
    target.push_back(word.get<std::string>());
  }
  return true;
}

bool ReadJob(const Json& record, LoggedJob& job) {
  const auto chunks = record.find("chunks");
  // Chunks are numbered from 1 up to this count, so 0 or less would describe a job without tasks.
  if (chunks == record.end() || !chunks->is_number_integer() || chunks->get<std::int64_t>() < 1) {
    return false;
  }
  job.chunks = chunks->get<std::int64_t>();
  return Text(record, "submitted", job.submitted, true) && Text(record, "job", job.job, true) &&
         Text(record, "host", job.host) && Text(record, "program", job.program, true) &&
         Text(record, "folder", job.folder, true) && Text(record, "frames", job.frames, true) &&
         Text(record, "array", job.array, true) &&
         ReadWords(record, "render", job.render_arguments) &&
         ReadWords(record, "sbatch", job.sbatch_arguments);
}

}  // namespace

JobLog ReadJobLog(std::istream& in) {
  JobLog log;
  std::int64_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
      continue;
    }
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object; read then stays false and the line counts as bad.
    const Json record = Json::parse(line, nullptr, false);
    bool read = false;
    if (record.is_object() && record.contains("frame")) {
      LoggedFrame frame;
      if ((read = ReadFrame(record, frame))) {
        log.frames[frame.frame] = std::move(frame);
      }
    } else if (record.is_object() && record.contains("submitted")) {
      LoggedJob job;
      if ((read = ReadJob(record, job))) {
        log.jobs.push_back(std::move(job));
      }
    }
    if (!read) {
      // Must run before the increment, since a count of 0 marks the first bad line. Blank lines
      // are numbered but not bad: a record, a blank and a torn line give first_bad_line 3 and
      // bad_lines 1.
      log.first_bad_line = log.bad_lines == 0 ? number : log.first_bad_line;
      ++log.bad_lines;
    }
  }
  return log;
}

std::string JobRecord(const LoggedJob& job) {
  // ReadJobLog knows a job by "submitted" and tests for "frame" before it, so a job record must
  // never gain a key of that name.
  const nlohmann::ordered_json record = {{"submitted", job.submitted},
                                         {"job", job.job},
                                         {"host", job.host},
                                         {"array", job.array},
                                         {"chunks", job.chunks},
                                         {"frames", job.frames},
                                         {"program", job.program},
                                         {"folder", job.folder},
                                         {"render", job.render_arguments},
                                         {"sbatch", job.sbatch_arguments}};
  // Paths and arguments need not be UTF-8; such bytes are replaced rather than lost with the
  // record.
  return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace plinket
