#include "renderer/farm/slurm_job.h"

#include <algorithm>
#include <cstdio>

namespace plinket {

namespace {

bool IsControl(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

}  // namespace

std::string ShellQuote(const std::string& text) {
  if (std::none_of(text.begin(), text.end(), IsControl)) {
    std::string quoted = "'";
    for (const char c : text) {
      quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
  }
  // bash's $'...' spells control characters as escapes, so the script holds no newline of the
  // user's and every line of it, its comments included, stays one line.
  std::string quoted = "$'";
  for (const char c : text) {
    if (c == '\\' || c == '\'') {
      quoted += '\\';
      quoted += c;
    } else if (IsControl(c)) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::vector<std::string> SbatchArguments(const SlurmJob& job) {
  // --parsable prints only the job id (and the cluster's name after a ';' on a federation).
  std::vector<std::string> arguments = {"sbatch", "--parsable"};
  arguments.insert(arguments.end(), job.sbatch_args.begin(), job.sbatch_args.end());
  return arguments;
}

std::string SlurmJobScript(const SlurmJob& job) {
  const std::string chunks = std::to_string(job.chunks);
  std::string command = "plinket render";
  std::string words = ShellQuote(job.program) + " render";
  for (const std::string& argument : job.render_arguments) {
    words += " " + ShellQuote(argument);
  }
  std::string submit;
  for (const std::string& argument : SbatchArguments(job)) {
    submit += (submit.empty() ? "" : " ") + ShellQuote(argument);
  }
  return "#!/bin/bash\n"
         "#SBATCH --job-name=plinket\n"
         "#SBATCH --array=" +
         (job.array.empty() ? "1-" + chunks : job.array) +
         "\n"
         "# A Plinket shot: " +
         job.frames_text + " in " + chunks +
         " chunks, one array task each.\n"
         "# Each task renders its own frames, so a failed one can run again alone;\n"
         "# with --skip-existing, frames already written are not rendered again.\n"
         "# Submitted as: " +
         submit +
         " < this script\n"
         "set -euo pipefail\n"
         ": \"${SLURM_ARRAY_TASK_ID:?this script runs as an sbatch --array task}\"\n"
         "cd " +
         ShellQuote(job.working_folder) +
         "\n"
         "exec " +
         words +
         // A task's CPUs are those the job asked for; Slurm does not always bind a task to
         // them, and a render would otherwise take every core of the node.
         (job.threads_from_task ? " ${SLURM_CPUS_PER_TASK:+--threads \"$SLURM_CPUS_PER_TASK\"}"
                                : "") +
         " --chunk \"${SLURM_ARRAY_TASK_ID}/" + chunks + "\"\n";
}

}  // namespace plinket
