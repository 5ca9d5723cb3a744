// plinket: renders rain on an image, a sequence or the built-in test card through the Plinket
// effect module on the simulated host; also times renders and lists the effect's controls.
#include <cstdio>
#include <exception>
#include <new>

#include "renderer/base/printable_text.h"
#include "renderer/base/run_failure.h"
#include "renderer/cli/command_line.h"
#include "renderer/farm/farm_command.h"
#include "renderer/run/commands.h"

namespace {

int Dispatch(const plinket::CommandLine& line) {
  switch (line.command) {
    case plinket::Command::kRender:
      return plinket::RunRender(line.options);
    case plinket::Command::kBench:
      return plinket::RunBench(line.options);
    case plinket::Command::kParams:
      return plinket::RunParams(line.options);
    case plinket::Command::kAbout:
      return plinket::RunAbout(line.options);
    case plinket::Command::kVersion:
      return plinket::RunVersion(line.options);
    case plinket::Command::kFarmSlurm:
      return plinket::RunFarmSlurm(line.options);
    case plinket::Command::kHelp:
      break;
  }
  std::fputs(line.help.c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Dispatch(plinket::ParseCommandLine(argc, argv));
  } catch (const plinket::UsageError& error) {
    std::fprintf(stderr, "plinket: %s\n", plinket::Printable(error.what()).c_str());
    return plinket::kExitUsage;
  } catch (const plinket::RunError& error) {
    std::fprintf(stderr, "plinket: %s\n", plinket::Printable(error.what()).c_str());
    return plinket::kExitRuntime;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "plinket: out of memory\n");
    return plinket::kExitRuntime;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "plinket: %s\n", plinket::Printable(error.what()).c_str());
    return plinket::kExitRuntime;
  }
}
