// The command line on arbitrary arguments, one per line after the program's name, through the
// option checks of render and bench: either a run's settings come out or the command line is
// refused with one UsageError. Nothing here touches a file.
#include <cstddef>
#include <cstdint>

#include "fuzz/input_text.h"
#include "renderer/base/run_failure.h"
#include "renderer/cli/command_line.h"
#include "renderer/cli/run_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = plinket_fuzz::Lines(plinket_fuzz::AsText(data, size));
  std::vector<const char*> argv = {"plinket"};
  for (const std::string& argument : arguments) {
    argv.push_back(argument.c_str());
  }
  try {
    const plinket::CommandLine line =
        plinket::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    if (line.command == plinket::Command::kRender || line.command == plinket::Command::kBench) {
      (void)plinket::CheckRunOptions(line.options, line.command == plinket::Command::kBench);
    }
  } catch (const plinket::UsageError&) {
  }
  return 0;
}
