// The farm's command: the render submitted as a Slurm job array (or its script printed with
// --dry-run). Returns the exit code and throws UsageError or RunError for the one-line fault it
// stops on, as the other commands do.
#pragma once

#include "renderer/cli/command_line.h"

namespace plinket {

int RunFarmSlurm(const RawOptions& options);

}  // namespace plinket
