// The host's balances of everything it hands out (suites per name and version, worlds, parameter
// checkouts) and the violations it saw (a double release, a release of a suite never acquired, a
// dispose of a world never made, a check-in of a parameter never checked out, anything still held
// when a call ends), kept while it is attached to a host. Balanced() is what a test asserts after
// a command, and what the renderer checks at the end of a run. Thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "simhost/core/host_observer.h"
#include "simhost/core/suite_key.h"

namespace simhost {

class Ledger : public HostObserver {
 public:
  struct SuiteBalance {
    int acquired = 0;
    int released = 0;
  };

  void SuiteAcquired(const SuiteKey& key) override;
  void SuiteReleased(const SuiteKey& key) override;
  void WorldCreated() override;
  void WorldDisposed() override;
  void ParamCheckedOut() override;
  void ParamCheckedIn() override;
  void Violation(const std::string& what) override;

  // Every balance back to zero and no violation recorded.
  bool Balanced() const;
  // The balances that are not zero and every violation, one per line; empty when balanced.
  std::string Report() const;

  SuiteBalance Suite(const SuiteKey& key) const;
  int SuitesHeld() const;
  int WorldsCreated() const;
  int WorldsDisposed() const;
  int ParamsCheckedOut() const;
  int ParamsCheckedIn() const;
  std::vector<std::string> Violations() const;

 private:
  mutable std::mutex mutex_;
  std::map<SuiteKey, SuiteBalance> suites_;
  int worlds_created_ = 0;
  int worlds_disposed_ = 0;
  int params_out_ = 0;
  int params_in_ = 0;
  std::vector<std::string> violations_;
};

}  // namespace simhost
