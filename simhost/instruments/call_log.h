// The record of every host call the effect made: the service ("AcquireSuite", "PF_NewWorld",
// "checkout_param", "progress", "fill", ...), the arguments that matter (as text and as
// integers), the result and which command made it. Tests read it to check order and counts.
// Thread-safe; entries keep the order in which the calls finished.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/pf_basic.h"
#include "simhost/threads/cache_line.h"

namespace simhost {

struct LoggedCall {
  std::string service;
  std::string text;
  std::vector<int64_t> ints;
  PF_Err result = PF_Err_NONE;
  // Serial number of the command (Call) during which the service was used; 0 outside any.
  uint64_t call_serial = 0;
};

class CallLog {
 public:
  void Record(LoggedCall entry);
  std::vector<LoggedCall> Entries() const;
  // Entries of one service, in order.
  std::vector<LoggedCall> Of(std::string_view service) const;
  std::size_t Count(std::string_view service) const;
  std::size_t Count(std::string_view service, std::string_view text) const;
  // Service names in order, for checking a sequence at a glance.
  std::vector<std::string> Services() const;
  void Clear();

  // Per-pixel services can make the log huge; a render test that needs no log can switch it off.
  void SetEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }
  bool enabled() const { return enabled_.load(std::memory_order_relaxed); }

 private:
  mutable std::mutex mutex_;
  std::vector<LoggedCall> entries_;
  // Read for every pixel's sample, beside locks that other calls take.
  alignas(kCacheLine) std::atomic<bool> enabled_{true};
};

}  // namespace simhost
