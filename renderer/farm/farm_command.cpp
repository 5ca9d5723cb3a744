#include "renderer/farm/farm_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "renderer/base/child_process.h"
#include "renderer/base/number_text.h"
#include "renderer/base/printable_text.h"
#include "renderer/base/run_failure.h"
#include "renderer/cli/run_settings.h"
#include "renderer/farm/slurm_job.h"
#include "renderer/frames/frame_range.h"
#include "renderer/frames/sequence_on_disk.h"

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
  const std::string script = SlurmJobScript(job);
  if (options.dry_run) {
    std::fputs(script.c_str(), stdout);
    return 0;
  }

  const ChildResult sbatch = RunChild(SbatchArguments(job), script);
  if (!sbatch.found) {
    throw RunError(
        "sbatch is not installed (on Debian: apt-get install slurm-client); --dry-run prints "
        "the job script");
  }
  const std::string job_id = sbatch.out.substr(0, sbatch.out.find_first_of(";\n"));
  if (sbatch.exit_code != 0 || job_id.empty()) {
    const std::string why = LastLine(sbatch.err);
    throw RunError("sbatch did not take the job" + (why.empty() ? std::string() : ": " + why));
  }
  std::printf("%s\n", job_id.c_str());
  if (!options.quiet) {
    std::fprintf(stderr, "plinket: submitted job %s: %s in %lld chunks\n",
                 Printable(job_id).c_str(), job.frames_text.c_str(),
                 static_cast<long long>(job.chunks));
  }
  return 0;
}

}  // namespace plinket
