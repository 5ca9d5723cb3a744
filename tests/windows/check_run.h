// Runs the whole check against one loaded module on a fresh simulated host: reads the property
// list the module carries, answers global set-up, the About text and parameter set-up, renders
// every frame of the fixed set, and gathers what it saw into a check record (the exact facts,
// each frame's result, raw pixels and host services used, and the host's balances).
#pragma once

#include <string>
#include <vector>

#include "simhost/module/module.h"
#include "windows/check_record.h"

namespace wincheck {

struct CheckOutcome {
  CheckRecord record;
  // Renders whose result was not the one their case calls for, and an unbalanced ledger.
  std::vector<std::string> problems;
};

CheckOutcome RunChecks(const simhost::Module& module);

}  // namespace wincheck
