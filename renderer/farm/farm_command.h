// The farm's commands: the render submitted as a Slurm job array (or its script printed with
// --dry-run), where the job's shot stands by its shared --log-json, and the resubmission of the
// chunks that log shows unfinished. Each returns the exit code and throws UsageError or RunError
// for the one-line fault it stops on, as the other commands do.
#pragma once

#include "renderer/cli/command_line.h"

namespace plinket {

// farm status's exit code for a shot with frames failed or missing, apart from 1 (the log
// could not be read) and 2 (the command line), so a script can tell them apart.
inline constexpr int kExitShotIncomplete = 3;

int RunFarmSlurm(const RawOptions& options);
int RunFarmStatus(const RawOptions& options);
int RunFarmResume(const RawOptions& options);

}  // namespace plinket
