// What the module learns from the effect once per process: global set-up run through MainEntry
// on the in-process host, then parameter set-up to learn the controls that frei0r lists before
// any instance exists. Made on first use (thread-safe), read-only after.
#pragma once

#include <string>
#include <vector>

#include "frei0r/controls.h"
#include "hostapi/pf_entry.h"

namespace plinket_frei0r {

struct ModuleState {
  PF_MainEntryFunc entry = nullptr;
  // Empty when set-up succeeded; otherwise what failed, and there are no controls.
  std::string failure;
  std::vector<Control> controls;
  // The effect's identity for f0r_get_plugin_info.
  std::string explanation;
  int major_version = 0;
  int minor_version = 0;
};

// The one state of this process, for the effect linked into this module.
const ModuleState& TheModule();

// The state for any entry point; for tests.
ModuleState MakeModuleState(PF_MainEntryFunc entry);

}  // namespace plinket_frei0r
