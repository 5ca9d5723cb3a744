// The parameter suites the host offers: "PF Param Utils Suite" version 2, whose PF_UpdateParamUI
// changes how a control is shown (kept in the parameter store's UI state), and
// "PF ColorParamSuite" version 1, which answers a checked-out colour control's float colour.
#pragma once

#include "hostapi/pf_suites.h"
#include "simhost/core/suite_registry.h"

namespace simhost {

const PF_ParamUtilsSuite2* ParamUtilsSuite2();
const PF_ColorParamSuite1* ColorParamSuite1();
void RegisterParamSuites(SuiteRegistry& registry);

}  // namespace simhost
