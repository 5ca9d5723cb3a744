// Every service the host hands the effect, put in place once when a host is made: the basic
// suite and the callbacks it puts into each call's in_data, and the suites it offers by name and
// version. Each unit of this folder provides its own tables; this is the one list of them, so a
// new suite is added here and the host itself does not change.
#pragma once

#include "hostapi/pf_entry.h"
#include "simhost/core/suite_registry.h"

namespace simhost {

struct ServiceTables {
  SPBasicSuite basic{};
  PF_UtilCallbacks utils{};
  PF_InteractCallbacks interact{};
};

void InstallServices(ServiceTables& tables, SuiteRegistry& suites);

}  // namespace simhost
