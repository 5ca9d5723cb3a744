// A host with the three instruments attached from the start, as tests and the Windows check use
// it: the faults they arm, the ledger of balances they assert on and the log of every call.
// Detach leaves the host unwatched (a benchmark's render), Attach watches it again; both only
// while no call of the host runs.
#pragma once

#include "hostapi/pf_entry.h"
#include "simhost/core/host_settings.h"
#include "simhost/instruments/call_log.h"
#include "simhost/instruments/faults.h"
#include "simhost/instruments/ledger.h"
#include "simhost/run/host.h"

namespace simhost {

class InstrumentedHost : public Host {
 public:
  explicit InstrumentedHost(PF_MainEntryFunc entry = nullptr, HostSettings settings = {})
      : Host(entry, settings) {
    Attach();
  }
  ~InstrumentedHost() { Detach(); }

  Faults& faults() { return faults_; }
  Ledger& ledger() { return ledger_; }
  CallLog& log() { return log_; }

  void Attach() {
    if (!attached_) {
      // The faults first, so the log records the answer a fault gave.
      observers().Attach(faults_);
      observers().Attach(ledger_);
      observers().Attach(log_);
      attached_ = true;
    }
  }
  void Detach() {
    if (attached_) {
      observers().Detach(log_);
      observers().Detach(ledger_);
      observers().Detach(faults_);
      attached_ = false;
    }
  }

 private:
  Faults faults_;
  Ledger ledger_;
  CallLog log_;
  bool attached_ = false;
};

}  // namespace simhost
