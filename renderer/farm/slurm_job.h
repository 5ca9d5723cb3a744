// The job script that runs a shot on a Slurm cluster as an array of tasks (all N, or those of a
// resubmission): task I of N runs
// `plinket render OPTIONS --chunk I/N` in the folder the job was submitted from, with the
// program's absolute path, so relative paths mean on the cluster what they meant on the command
// line. Only sbatch's standard SLURM_ARRAY_TASK_ID and SLURM_CPUS_PER_TASK are read; nothing of
// ours runs beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plinket {

struct SlurmJob {
  // The plinket program, absolute.
  std::string program;
  // Where relative paths are resolved.
  std::string working_folder;
  // The options of `plinket render`, as typed.
  std::vector<std::string> render_arguments;
  std::int64_t chunks = 1;
  // The array tasks to run, as sbatch's --array takes them ("3,7"); empty for every chunk.
  std::string array;
  // For the script's comment: "90 frames (1001-1090)".
  std::string frames_text;
  // sbatch's own arguments, after the script's #SBATCH lines, which they override.
  std::vector<std::string> sbatch_args;
  // Whether a task renders on the CPUs its job asked for (--cpus-per-task, which Slurm hands
  // the task as SLURM_CPUS_PER_TASK) as its --threads; false when the options give --threads.
  bool threads_from_task = true;
};

// A bash script, self-contained: `sbatch FILE` submits it as well.
std::string SlurmJobScript(const SlurmJob& job);

// The sbatch command that submits the script from its standard input.
std::vector<std::string> SbatchArguments(const SlurmJob& job);

// text as one word for bash: in single quotes, or as $'...' with its control characters as
// escapes, so that no line of a script is broken by it.
std::string ShellQuote(const std::string& text);

}  // namespace plinket
