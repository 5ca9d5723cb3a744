// Faults a test (or the renderer's --fail-call) arms on a host it is attached to: a suite that
// is absent or handed out with an error, the k-th call of a service (or of any service) that
// returns a chosen error instead of doing its work, and failing world allocation.
// k counts the calls made after the fault is armed, from 1; each such fault fires once.
// Thread-safe; while attached, every host call passes through Due() exactly once.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostapi/pf_basic.h"
#include "simhost/core/host_observer.h"
#include "simhost/core/suite_key.h"

namespace simhost {

// Every service the host counts for faults, by the name FailCall takes.
const std::vector<std::string>& ServiceNames();

class Faults : public HostObserver {
 public:
  bool WatchesCalls() const override { return true; }

  // AcquireSuite of this name and version fails as if the host never had it.
  void MakeSuiteAbsent(const std::string& name, int32_t version);
  void MakeSuitePresent(const std::string& name, int32_t version);
  bool HidesSuite(const SuiteKey& key) const override;
  // AcquireSuite of this name and version hands the suite out, and counts it as held, but
  // answers error all the same: the effect must not use it and must still give it back.
  void HandSuiteWithError(const std::string& name, int32_t version, PF_Err error);
  // The error to hand the suite out with, if one is armed.
  std::optional<PF_Err> SuiteError(const SuiteKey& key) const override;

  // The k-th call of service from now returns error and does nothing else.
  void FailCall(const std::string& service, int k, PF_Err error);
  // The k-th host call from now, whatever its service, returns error.
  void FailAnyCall(int k, PF_Err error);
  // The k-th world allocation (PF_NewWorld) from now fails with PF_Err_OUT_OF_MEMORY.
  void FailWorldAllocation(int k = 1);
  void Clear();

  // Counts one call of service and answers the error due for it, if any.
  std::optional<PF_Err> Due(std::string_view service) override;
  // Calls of service counted so far (all services for "").
  int64_t Calls(std::string_view service) const;
  // The call faults armed that have not fired yet, each with its service ("" for any) and the
  // k it was armed with.
  std::vector<std::pair<std::string, int64_t>> Unfired() const;

 private:
  struct Armed {
    std::string service;  // empty: any service
    int64_t at = 0;
    int64_t k = 0;
    PF_Err error = PF_Err_NONE;
  };

  mutable std::mutex mutex_;
  std::set<SuiteKey> absent_;
  std::map<SuiteKey, PF_Err> handed_with_error_;
  std::map<std::string, int64_t, std::less<>> counts_;
  int64_t all_count_ = 0;
  std::vector<Armed> armed_;
};

}  // namespace simhost
