#include "renderer/farm/farm_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "renderer/base/child_process.h"
#include "renderer/base/number_text.h"
#include "renderer/base/printable_text.h"
#include "renderer/base/run_failure.h"
#include "renderer/base/utc_time.h"
#include "renderer/cli/run_settings.h"
#include "renderer/farm/job_log.h"
#include "renderer/farm/shot_status.h"
#include "renderer/farm/slurm_job.h"
#include "renderer/frames/frame_log.h"
#include "renderer/frames/frame_range.h"
#include "renderer/frames/sequence_on_disk.h"
#include "renderer/frames/task_identity.h"

namespace plinket {

namespace {

std::string ThisProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    throw RunError("cannot find this program's own file for the job: " + error.message());
  }
  return self.string();
}

// --chunks as typed, in the words of that option (each task is then given --chunk I/N).
std::int64_t ChunkCount(const std::string& text) {
  const std::optional<std::int64_t> count = ParseInteger(Trim(text));
  if (!count) {
    throw UsageError("--chunks \"" + text + "\" is not a whole number");
  }
  if (*count < 1 || *count > kMaxFrame) {
    throw UsageError("--chunks must lie in 1 to " + std::to_string(kMaxFrame) + ", not " +
                     std::to_string(*count));
  }
  return *count;
}

// sbatch's arguments are written into the job script's comment as well as passed on; one that
// holds a newline would break out of its line.
void CheckSbatchArguments(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument.find_first_of(std::string("\n\0", 2)) != std::string::npos) {
      throw UsageError("--sbatch-arg \"" + argument +
                       "\" holds a newline or NUL; an argument of sbatch is one line");
    }
  }
}

// Submits the job's script with sbatch; returns the job id sbatch gives.
std::string Submit(const SlurmJob& job) {
  const ChildResult sbatch = RunChild(SbatchArguments(job), SlurmJobScript(job));
  if (!sbatch.found) {
    throw RunError(
        "sbatch is not installed (on Debian: apt-get install slurm-client); --dry-run prints "
        "the job script");
  }
  std::string job_id = sbatch.out.substr(0, sbatch.out.find_first_of(";\n"));
  if (sbatch.exit_code != 0 || job_id.empty()) {
    const std::string why = LastLine(sbatch.err);
    throw RunError("sbatch did not take the job" + (why.empty() ? std::string() : ": " + why));
  }
  return job_id;
}

// What the log keeps of a submitted job, for farm status and farm resume.
LoggedJob RecordOf(const SlurmJob& job, const std::string& job_id, const std::string& frames) {
  LoggedJob record;
  record.job = job_id;
  record.submitted = UtcTimeText(std::chrono::system_clock::now());
  record.host = ThisTask(std::nullopt).host;
  record.program = job.program;
  record.folder = job.working_folder;
  record.render_arguments = job.render_arguments;
  record.sbatch_arguments = job.sbatch_args;
  record.chunks = job.chunks;
  record.frames = frames;
  record.array = job.array.empty() ? "1-" + std::to_string(job.chunks) : job.array;
  return record;
}

// The job runs whether or not its record reaches the log, so a fault names the job.
void AppendJobRecord(FrameLog& log, const LoggedJob& job) {
  try {
    log.Append(JobRecord(job));
  } catch (const RunError& fault) {
    throw RunError("job " + job.job +
                   " is submitted, but its record is not in the log: " + fault.what());
  }
}

const std::string& LogPath(const RawOptions& options, const char* command) {
  if (!options.job_log) {
    throw UsageError(std::string("farm ") + command + " needs the job's log: plinket farm " +
                     command + " LOG.jsonl");
  }
  return *options.job_log;
}

// The log, read whole; a line that is not a record is said once, on one line, and passed over.
JobLog ReadLogFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status found = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(found)) {
    throw RunError("farm log \"" + path + "\" cannot be read: " +
                   (error ? error.message() : std::string("it does not exist")));
  }
  // A FIFO would wait for a writer, and its records would be taken from whoever reads it.
  if (!std::filesystem::is_regular_file(found)) {
    throw RunError("farm log \"" + path + "\" is not a file");
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw RunError("farm log \"" + path + "\" cannot be read: " +
                   std::error_code(errno, std::generic_category()).message());
  }
  JobLog log = ReadJobLog(file);
  if (file.bad()) {
    throw RunError("farm log \"" + path + "\" cannot be read to its end");
  }
  if (log.bad_lines > 0) {
    std::fprintf(stderr,
                 "plinket: farm log \"%s\": %lld line%s not a record (torn or garbage), passed "
                 "over; the first is line %lld\n",
                 Printable(path).c_str(), static_cast<long long>(log.bad_lines),
                 log.bad_lines == 1 ? " is" : "s are", static_cast<long long>(log.first_bad_line));
  }
  return log;
}

// Arguments that are not UTF-8 lose bytes in the log's JSON; a job made of them would render
// other files than the first.
void CheckKeptWhole(const LoggedJob& job) {
  const std::string replaced = "\xEF\xBF\xBD";
  std::vector<std::string> words = {job.program, job.folder};
  words.insert(words.end(), job.render_arguments.begin(), job.render_arguments.end());
  words.insert(words.end(), job.sbatch_arguments.begin(), job.sbatch_arguments.end());
  for (const std::string& word : words) {
    if (word.find(replaced) != std::string::npos) {
      throw RunError("the log's record of job " + job.job + " lost bytes of \"" + word +
                     "\" that are not UTF-8; submit the shot with plinket farm slurm and "
                     "--skip-existing instead");
    }
  }
}

bool GivesThreads(const std::vector<std::string>& render_arguments) {
  return std::any_of(render_arguments.begin(), render_arguments.end(), [](const std::string& word) {
    return word == "--threads" || word.rfind("--threads=", 0) == 0;
  });
}

// A job of the log still queued or running would render the frames it has not reached yet,
// and a resubmission would render them too.
void CheckNoneQueued(const JobLog& log) {
  std::vector<std::string> asked;
  for (const LoggedJob& job : log.jobs) {
    if (std::find(asked.begin(), asked.end(), job.job) != asked.end()) {
      continue;
    }
    asked.push_back(job.job);
    const ChildResult squeue =
        RunChild({"squeue", "--noheader", "--format=%i", "--jobs=" + job.job});
    if (!squeue.found) {
      throw RunError(
          "squeue is not installed (on Debian: apt-get install slurm-client); farm resume asks "
          "it whether the job is still queued");
    }
    // A job the controller has forgotten is an error of squeue's; it is not queued either.
    if (squeue.exit_code == 0 && squeue.out.find_first_not_of(" \n") != std::string::npos) {
      throw RunError("job " + job.job +
                     " is still queued or running (squeue); resume once it "
                     "has ended, or end it with scancel " +
                     job.job);
    }
  }
}

}  // namespace

int RunFarmSlurm(const RawOptions& options) {
  if (!options.chunks) {
    throw UsageError("farm slurm needs --chunks N, the number of array tasks");
  }
  CheckSbatchArguments(options.sbatch_args);
  // The render options are checked here, so a fault shows now rather than in every task's log.
  RunSettings settings = CheckRunOptions(options, false);
  if (settings.frames_from_input) {
    SetShot(settings, FramesOnDisk(FramePattern::Parse(*settings.input, "input sequence")));
  }
  const std::int64_t chunks = ChunkCount(*options.chunks);
  if (settings.shot.Count() < chunks) {
    throw UsageError("--chunks " + *options.chunks + ": " + std::to_string(settings.shot.Count()) +
                     " frames make no " + std::to_string(chunks) + " chunks");
  }

  SlurmJob job;
  job.program = ThisProgram();
  job.working_folder = std::filesystem::current_path().string();
  job.render_arguments = options.render_arguments;
  job.chunks = chunks;
  job.frames_text =
      std::to_string(settings.shot.Count()) + " frames (" + settings.shot.Describe() + ")";
  job.sbatch_args = options.sbatch_args;
  job.threads_from_task = !options.threads;
  if (options.dry_run) {
    std::fputs(SlurmJobScript(job).c_str(), stdout);
    return 0;
  }

  // Opened before the job is submitted, so a log that cannot take the job's record stops it
  // here rather than leave a job that farm status and farm resume cannot follow.
  FrameLog log(options.log_json);
  const std::string job_id = Submit(job);
  if (options.log_json) {
    AppendJobRecord(log, RecordOf(job, job_id, settings.shot.Describe()));
  }
  std::printf("%s\n", job_id.c_str());
  if (!options.quiet) {
    std::fprintf(stderr, "plinket: submitted job %s: %s in %lld chunks\n",
                 Printable(job_id).c_str(), job.frames_text.c_str(),
                 static_cast<long long>(job.chunks));
  }
  return 0;
}

int RunFarmStatus(const RawOptions& options) {
  const std::string& path = LogPath(options, "status");
  const JobLog log = ReadLogFile(path);
  const ShotStatus status = StatusOf(log);
  std::fputs(StatusReport(status, path).c_str(), stdout);
  return status.Unfinished().empty() ? 0 : kExitShotIncomplete;
}

int RunFarmResume(const RawOptions& options) {
  const std::string& path = LogPath(options, "resume");
  CheckSbatchArguments(options.sbatch_args);
  const JobLog log = ReadLogFile(path);
  const ShotStatus status = StatusOf(log);
  const std::vector<std::int64_t> unfinished = status.Unfinished();
  if (unfinished.empty()) {
    std::fprintf(stderr, "plinket: nothing to resume: all %lld frames of \"%s\" are written\n",
                 static_cast<long long>(status.shot.Count()), Printable(path).c_str());
    return 0;
  }
  const LoggedJob& last = status.job;
  CheckKeptWhole(last);

  SlurmJob job;
  job.program = last.program;
  job.working_folder = last.folder;
  job.render_arguments = last.render_arguments;
  // The chunks' frames already written are left as they are.
  if (std::find(job.render_arguments.begin(), job.render_arguments.end(), "--skip-existing") ==
      job.render_arguments.end()) {
    job.render_arguments.push_back("--skip-existing");
  }
  job.chunks = last.chunks;
  job.array = ArrayText(unfinished);
  job.frames_text =
      std::to_string(status.shot.Count()) + " frames (" + status.shot.Describe() + ")";
  job.sbatch_args = last.sbatch_arguments;
  job.sbatch_args.insert(job.sbatch_args.end(), options.sbatch_args.begin(),
                         options.sbatch_args.end());
  job.threads_from_task = !GivesThreads(job.render_arguments);
  if (options.dry_run) {
    std::fputs(SlurmJobScript(job).c_str(), stdout);
    return 0;
  }
  CheckNoneQueued(log);

  FrameLog appended(path);
  const std::string job_id = Submit(job);
  AppendJobRecord(appended, RecordOf(job, job_id, last.frames));
  std::printf("%s\n", job_id.c_str());
  if (!options.quiet) {
    std::fprintf(stderr,
                 "plinket: submitted job %s: chunk%s %s of %lld again, %lld frames failed or "
                 "missing\n",
                 Printable(job_id).c_str(), unfinished.size() == 1 ? "" : "s", job.array.c_str(),
                 static_cast<long long>(job.chunks), static_cast<long long>(status.FramesLeft()));
  }
  return 0;
}

}  // namespace plinket
