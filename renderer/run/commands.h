// The commands of the program that run the effect; each returns the exit code (0 done, 130
// interrupted) and throws UsageError or RunError for the one-line fault it stops on. The farm's
// command is in farm_command.h.
#pragma once

#include "renderer/cli/command_line.h"

namespace plinket {

int RunRender(const RawOptions& options);
int RunBench(const RawOptions& options);
int RunParams(const RawOptions& options);
int RunAbout(const RawOptions& options);
// "plinket 1.8.0 release, build 0": the version of the module beside the program, which is the
// program's own.
int RunVersion(const RawOptions& options);

}  // namespace plinket
