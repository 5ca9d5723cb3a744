#include "renderer/command_line.h"
#include "renderer/run_failure.h"

#include <cstdio>

int main(int argc, char** argv) {
  try {
    const plinket::CommandLine line = plinket::ParseCommandLine(argc, argv);
    if (line.command == plinket::Command::kHelp) {
      std::fputs(line.help.c_str(), stdout);
      return 0;
    }
    return 0;
  } catch (const plinket::UsageError& error) {
    std::fprintf(stderr, "plinket: %s\n", error.what());
    return plinket::kExitUsage;
  } catch (const plinket::RunError& error) {
    std::fprintf(stderr, "plinket: %s\n", error.what());
    return plinket::kExitRuntime;
  }
}
