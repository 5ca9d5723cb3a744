// The record of every host call the effect made: the service ("AcquireSuite", "PF_NewWorld",
// "checkout_param", "progress", "fill", ...), the arguments that matter (as text and as
// integers), the result and which command made it, kept while it is attached to a host. Tests
// read it to check order and counts. Thread-safe; entries keep the order in which the calls
// finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/pf_basic.h"
#include "simhost/core/host_observer.h"

namespace simhost {

struct LoggedCall {
  std::string service;
  std::string text;
  std::vector<int64_t> ints;
  PF_Err result = PF_Err_NONE;
  // Serial number of the command (Call) during which the service was used; 0 outside any.
  uint64_t call_serial = 0;
};

class CallLog : public HostObserver {
 public:
  bool WatchesCalls() const override { return true; }
  void Served(const ServedCall& call) override;

  void Record(LoggedCall entry);
  std::vector<LoggedCall> Entries() const;
  // Entries of one service, in order.
  std::vector<LoggedCall> Of(std::string_view service) const;
  std::size_t Count(std::string_view service) const;
  std::size_t Count(std::string_view service, std::string_view text) const;
  // Service names in order, for checking a sequence at a glance.
  std::vector<std::string> Services() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LoggedCall> entries_;
};

}  // namespace simhost
