// The simulated host: builds the records of each command, calls the effect's entry point the way
// the real host does, and serves the effect's calls back. A facade over its components: the
// ledger of balances, the call log, the faults a test arms, the suite registry, the parameter
// store and the worlds it made. Several calls may run at once on different threads; every
// component guards its own state.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostapi/pf_entry.h"
#include "simhost/composition/composition.h"
#include "simhost/core/call.h"
#include "simhost/core/host_settings.h"
#include "simhost/core/suite_registry.h"
#include "simhost/instruments/call_log.h"
#include "simhost/instruments/faults.h"
#include "simhost/instruments/ledger.h"
#include "simhost/params/param_store.h"
#include "simhost/pixels/world_table.h"
#include "simhost/threads/cache_line.h"

namespace simhost {

class Host {
 public:
  explicit Host(PF_MainEntryFunc entry = nullptr, HostSettings settings = {});
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  HostSettings& settings() { return settings_; }
  Ledger& ledger() { return ledger_; }
  CallLog& log() { return log_; }
  Faults& faults() { return faults_; }
  SuiteRegistry& suites() { return suites_; }
  ParamStore& params() { return params_; }
  // The composition that holds the effect's layer, seen through the AEGP suites.
  Composition& composition() { return composition_; }
  WorldTable& worlds() { return worlds_; }
  SPBasicSuite* basic_suite() { return &basic_; }
  PF_UtilCallbacks* utils() { return &utils_; }
  const PF_InteractCallbacks& interact() const { return interact_; }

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

  // The one door of every host call: counts it for the faults, does its work unless an error is
  // due, and logs it. Services that give something back (releases, disposals, check-ins) use
  // ServeGiveBack: the host takes the thing back even when it reports an injected error, as the
  // effect counts it given back either way.
  template <typename Body>
  PF_Err Serve(Call* call, std::string_view service, std::string text, std::vector<int64_t> ints,
               Body&& body) {
    const std::optional<PF_Err> injected = faults_.Due(service);
    const PF_Err result = injected ? *injected : body();
    Log(call, service, std::move(text), std::move(ints), result);
    return result;
  }
  template <typename Body>
  PF_Err ServeGiveBack(Call* call, std::string_view service, std::string text,
                       std::vector<int64_t> ints, Body&& body) {
    const std::optional<PF_Err> injected = faults_.Due(service);
    const PF_Err done = body();
    const PF_Err result = injected ? *injected : done;
    Log(call, service, std::move(text), std::move(ints), result);
    return result;
  }

 private:
  void Log(Call* call, std::string_view service, std::string text, std::vector<int64_t> ints,
           PF_Err result);
  void FinishCall(Call& call, PF_Err result, bool threw);

  PF_MainEntryFunc entry_;
  // Read for every pixel's sample; the ledger's lock, taken by other calls, stays off its lines.
  alignas(kCacheLine) HostSettings settings_;
  alignas(kCacheLine) Ledger ledger_;
  CallLog log_;
  Faults faults_;
  SuiteRegistry suites_;
  ParamStore params_{&settings_};
  Composition composition_;
  WorldTable worlds_;
  SPBasicSuite basic_{};
  PF_UtilCallbacks utils_{};
  PF_InteractCallbacks interact_{};
  std::atomic<uint64_t> next_serial_{1};
};

// The name of a command selector, for logs and reports.
std::string CommandName(PF_Cmd cmd);

}  // namespace simhost
