// The simulated host: builds the records of each command, calls the effect's entry point the way
// the real host does, and serves the effect's calls back. A narrow core: the settings, the
// suites it offers and the services it installs (simhost/suites/host_services.h), the parameter
// store, the composition and the worlds made for the effect, which the services reach as parts
// (simhost/core/call_host.h). Test instruments (faults, a ledger of balances, a call log) are
// attached through observers() and kept beside it (simhost/instruments/); with none attached the
// host keeps no record of its calls. Several calls may run at once on different threads; every
// component guards its own state.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hostapi/pf_entry.h"
#include "simhost/composition/composition.h"
#include "simhost/core/call.h"
#include "simhost/core/call_host.h"
#include "simhost/core/host_settings.h"
#include "simhost/params/param_store.h"
#include "simhost/pixels/world_table.h"
#include "simhost/suites/host_services.h"

namespace simhost {

class Host : public CallHost {
 public:
  explicit Host(PF_MainEntryFunc entry = nullptr, HostSettings settings = {});

  ParamStore& params() { return params_; }
  // The composition that holds the effect's layer, seen through the AEGP suites.
  Composition& composition() { return composition_; }
  WorldTable& worlds() { return worlds_; }
  SPBasicSuite* basic_suite() { return &tables_.basic; }
  PF_UtilCallbacks* utils() { return &tables_.utils; }
  const PF_InteractCallbacks& interact() const { return tables_.interact; }

  // A call of cmd with records from the settings and the declared parameters at the current
  // time. PF_Cmd_RENDER and PF_Cmd_SMART_RENDER also get an input and an output world of the
  // layer's size (divided by the downsampling) in the settings' pixel format.
  std::unique_ptr<Call> NewCall(PF_Cmd cmd);
  // Calls the entry point with the call's records and returns its result.
  PF_Err Run(Call& call);
  // Runs body in place of the entry point, with everything else as Run does it, so a test can
  // drive effect units directly inside a call. What body throws passes through.
  PF_Err Run(Call& call, const std::function<PF_Err(Call&)>& body);
  // NewCall and Run in one.
  PF_Err Run(PF_Cmd cmd);

 private:
  void FinishCall(Call& call, PF_Err result, bool threw);

  PF_MainEntryFunc entry_;
  ParamStore params_;
  Composition composition_;
  WorldTable worlds_;
  ServiceTables tables_;
  std::atomic<uint64_t> next_serial_{1};
};

// The name of a command selector, for logs and reports.
std::string CommandName(PF_Cmd cmd);

}  // namespace simhost
