// The effect's controls as the host lists them, read from the module's own parameter set-up:
// name (indented inside its group), type, valid range, slider range, default and choices; as
// a table for people, sliders at the precision the host shows them, or as JSON for scripts.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "renderer/cli/param_catalog.h"

namespace plinket {

std::string ListParams(const ParamCatalog& catalog);

// A list of objects, one per control in the host's order: index, name, type, group and, by
// type, range, slider, default, precision, choices, animatable, starts_disabled.
nlohmann::json ListParamsJson(const ParamCatalog& catalog);

}  // namespace plinket
