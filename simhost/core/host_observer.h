// What an instrument attached to the host (the faults a test arms, the ledger of balances, the
// call log) is told of the host's work, and what it may change there: each service call before
// it does its work (an error to answer instead) and after it (what it was asked and answered),
// the suites the effect asks for (one to hide, or hand out with an error), what the effect is
// handed and gives back, and the misuses the host sees. An instrument overrides what it needs.
// The host tells nothing to nobody: with no instrument attached a call pays for none of this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/pf_basic.h"
#include "hostapi/pf_world.h"
#include "simhost/core/suite_key.h"

namespace simhost {

// A service call as it finished: the arguments that matter, as text and as integers, and the
// serial number of the command during which it was made (0 outside any).
struct ServedCall {
  std::string_view service;
  std::string text;
  std::vector<int64_t> ints;
  PF_Err result = PF_Err_NONE;
  uint64_t call_serial = 0;
};

class HostObserver {
 public:
  virtual ~HostObserver() = default;

  // Whether it is told of every service call (Due and Served), the samplers' calls for every
  // pixel among them. One that is not keeps the samplers on their short road while attached.
  // Asked once, when it is attached.
  virtual bool WatchesCalls() const { return false; }
  // A service is about to do its work: the error it answers instead, if one is due.
  virtual std::optional<PF_Err> Due(std::string_view /*service*/) { return std::nullopt; }
  virtual void Served(const ServedCall& /*call*/) {}

  // AcquireSuite of this suite fails as if the host had none.
  virtual bool HidesSuite(const SuiteKey& /*key*/) const { return false; }
  // AcquireSuite hands the suite out, and counts it held, but answers this error.
  virtual std::optional<PF_Err> SuiteError(const SuiteKey& /*key*/) const { return std::nullopt; }

  virtual void SuiteAcquired(const SuiteKey& /*key*/) {}
  virtual void SuiteReleased(const SuiteKey& /*key*/) {}
  virtual void WorldCreated() {}
  virtual void WorldDisposed() {}
  // A world the effect made is about to go back, its pixels as the effect left them.
  virtual void WorldGivenBack(const PF_EffectWorld& /*world*/) {}
  virtual void ParamCheckedOut() {}
  virtual void ParamCheckedIn() {}
  // A misuse: a double release, a release of what was never handed out, anything still held
  // when a call ends, a write into pixels that were only to be read.
  virtual void Violation(const std::string& /*what*/) {}
};

}  // namespace simhost
