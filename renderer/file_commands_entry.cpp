// The entry point of plinket_files.so (renderer/run/file_commands.h): render, bench and the farm.
#include "renderer/base/failure_exit.h"
#include "renderer/farm/farm_command.h"
#include "renderer/run/commands.h"
#include "renderer/run/file_commands.h"

// Runs the one command that the parsed line names and returns its exit code. The switch sits in a
// lambda handed to ExitCodeOf, so whatever a command returns or throws passes through there before
// this C-linkage function returns.
extern "C" [[gnu::visibility("default")]] int PlinketFileCommand(const plinket::CommandLine& line) {
  return plinket::ExitCodeOf([&] {
    switch (line.command) {
      case plinket::Command::kRender:
        return plinket::RunRender(line.options);
      case plinket::Command::kBench:
        return plinket::RunBench(line.options);
      case plinket::Command::kFarmSlurm:
        return plinket::RunFarmSlurm(line.options);
      case plinket::Command::kFarmStatus:
        return plinket::RunFarmStatus(line.options);
      case plinket::Command::kFarmResume:
        return plinket::RunFarmResume(line.options);
      default:
        // Thrown inside the lambda too, so an unsupported command ends by the same path.
        throw plinket::RunError("the file commands run render, bench and farm only");
    }
  });
}
