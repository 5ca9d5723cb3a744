// plinket: renders rain on an image, a sequence or the built-in test card through the Plinket
// effect module on the simulated host; also times renders and lists the effect's controls. The
// commands that touch image files run in plinket_files.so, loaded when one of them is asked
// for (renderer/run/file_commands.h); the rest need only the module.
#include <cstdio>

#include "renderer/base/failure_exit.h"
#include "renderer/cli/command_line.h"
#include "renderer/run/commands.h"
#include "renderer/run/file_commands.h"

namespace {

int Dispatch(const plinket::CommandLine& line) {
  switch (line.command) {
    case plinket::Command::kRender:
    case plinket::Command::kBench:
    case plinket::Command::kFarmSlurm:
    case plinket::Command::kFarmStatus:
    case plinket::Command::kFarmResume:
      return plinket::RunFileCommand(line);
    case plinket::Command::kParams:
      return plinket::RunParams(line.options);
    case plinket::Command::kAbout:
      return plinket::RunAbout(line.options);
    case plinket::Command::kVersion:
      return plinket::RunVersion(line.options);
    case plinket::Command::kHelp:
      break;
  }
  std::fputs(line.help.c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return plinket::ExitCodeOf([&] { return Dispatch(plinket::ParseCommandLine(argc, argv)); });
}
