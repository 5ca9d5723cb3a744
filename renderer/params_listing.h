// The effect's controls as the host lists them, read from the module's own parameter set-up:
// name (indented inside its group), type, valid range, slider range, default and choices.
#pragma once

#include <string>

#include "renderer/param_catalog.h"

namespace plinket {

std::string ListParams(const ParamCatalog& catalog);

}  // namespace plinket
