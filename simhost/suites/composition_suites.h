// The four AEGP suites through which the effect sees the host's composition: "AEGP PF Interface
// Suite" 1 (the effect's layer, effect-to-composition time), "AEGP Layer Suite" 5 (layers,
// video activity, object types, layer-to-world transforms), "AEGP Light Suite" 1 (light types)
// and "AEGP Stream Suite" 4 (light stream values). Every function is a host call through the
// host's one door, so it is logged under its own name and can be failed on demand; a handle the
// host never gave out is refused and told to the host's instruments as a misuse.
#pragma once

#include "simhost/core/suite_registry.h"

namespace simhost {

// Registers the four tables with the host's suites.
void RegisterCompositionSuites(SuiteRegistry& suites);

}  // namespace simhost
