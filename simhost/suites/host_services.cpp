/*
 * Fills the host's callback tables and registers its named suites in one pass. The basic,
 * interaction and ANSI tables are assigned as finished values, the world and iterate callbacks are
 * written into the shared utility table in place, and the other suites go into the registry.
 */
#include "simhost/suites/host_services.h"

#include "simhost/suites/ansi_callbacks.h"
#include "simhost/suites/basic_suite.h"
#include "simhost/suites/composition_suites.h"
#include "simhost/suites/interact_callbacks.h"
#include "simhost/suites/iterate.h"
#include "simhost/suites/param_suites.h"
#include "simhost/suites/rain_passes_suite.h"
#include "simhost/suites/sampling.h"
#include "simhost/suites/utility_callbacks.h"
#include "simhost/suites/world_suite.h"

namespace simhost {

void InstallServices(ServiceTables& tables, SuiteRegistry& suites) {
  tables.basic = MakeBasicSuite();
  tables.interact = MakeInteractCallbacks();
  // These installers share one table, so each must set only its own members and never assign the
  // whole struct.
  InstallWorldCallbacks(tables.utils);
  InstallIterateCallbacks(tables.utils);
  tables.utils.ansi = MakeAnsiCallbacks();
  suites.Register(kPFWorldSuite, kPFWorldSuiteVersion2, WorldSuite2());
  RegisterSamplingSuites(suites);
  RegisterIterateSuite(suites);
  RegisterParamSuites(suites);
  RegisterCompositionSuites(suites);
  RegisterRainPassesSuite(suites);
}

}  // namespace simhost
