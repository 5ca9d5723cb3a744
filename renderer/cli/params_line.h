// plinket params --for HOST and --explain HOST: the frei0r filter's control line for a host,
// from controls in the units of --set, and such a line read back into those units.
#pragma once

#include <string>
#include <vector>

#include "hostapi/pf_params.h"
#include "renderer/cli/command_line.h"
#include "renderer/cli/param_catalog.h"

namespace plinket {

// Whether the options ask for a control line rather than the list of controls.
bool WantsParamsLine(const RawOptions& options);

// The text to print, ending in a newline; defs are the effect's declared parameters (defs[i]
// for index i + 1). Throws UsageError for a fault of the command line or of the line read,
// RunError when the filter cannot be made of the declared parameters.
std::string ParamsLine(const RawOptions& options, const std::vector<PF_ParamDef>& defs,
                       const ParamCatalog& catalog);

}  // namespace plinket
