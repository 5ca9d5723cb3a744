// "Plinket Rain Passes Suite" version 1 (hostapi/rain_passes_suite.h): the surface world and the
// drops a render hands out beside its pixels, kept in the call's RainPassesSink
// (simhost/core/rain_passes_sink.h). The basic suite offers it only to calls that carry one.
#pragma once

#include "simhost/core/suite_registry.h"

namespace simhost {

void RegisterRainPassesSuite(SuiteRegistry& suites);

}  // namespace simhost
