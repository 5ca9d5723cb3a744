// The instruments attached to a host and the one door of every host call through which they see
// it (simhost/core/host_observer.h). Serve counts a call for the faults, does its work unless an
// error is due and logs it, when any attached instrument watches calls; with none, it only does
// the work, and builds nothing the log would have kept. Instruments are attached and detached
// while no call of the host runs; calls on many threads may then read them at once.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "simhost/core/host_observer.h"
#include "simhost/threads/cache_line.h"

namespace simhost {

// What a service logs of its arguments, made only when an instrument watches calls.
struct ServiceArgs {
  std::string text;
  std::vector<int64_t> ints;
};

class Observers {
 public:
  static constexpr std::size_t kMaxAttached = 8;

  // Throws std::logic_error when the observer is already attached or kMaxAttached are.
  void Attach(HostObserver& observer);
  // An observer that is not attached is left alone.
  void Detach(HostObserver& observer);

  // Whether any instrument is attached at all; the samplers' one question is watching_calls().
  bool any() const { return attached_.load(std::memory_order_acquire) != 0; }
  bool watching_calls() const { return watching_.load(std::memory_order_acquire) != 0; }

  // The door of a service: args() gives what it logs. Services that give something back
  // (releases, disposals, check-ins) use ServeGiveBack: the host takes the thing back even when
  // an error is due, as the effect counts it given back either way.
  template <typename Args, typename Body>
  PF_Err Serve(uint64_t call_serial, std::string_view service, Args&& args, Body&& body) {
    if (!watching_calls()) {
      return body();
    }
    const std::optional<PF_Err> injected = Due(service);
    const PF_Err result = injected ? *injected : body();
    Served(service, call_serial, args(), result);
    return result;
  }
  template <typename Args, typename Body>
  PF_Err ServeGiveBack(uint64_t call_serial, std::string_view service, Args&& args, Body&& body) {
    if (!watching_calls()) {
      return body();
    }
    const std::optional<PF_Err> injected = Due(service);
    const PF_Err done = body();
    const PF_Err result = injected ? *injected : done;
    Served(service, call_serial, args(), result);
    return result;
  }
  // A call finished outside any service's door (the entry point itself).
  void Served(std::string_view service, uint64_t call_serial, ServiceArgs args, PF_Err result);

  bool HidesSuite(const SuiteKey& key) const;
  std::optional<PF_Err> SuiteError(const SuiteKey& key) const;
  void SuiteAcquired(const SuiteKey& key);
  void SuiteReleased(const SuiteKey& key);
  void WorldCreated();
  void WorldDisposed();
  void WorldGivenBack(const PF_EffectWorld& world);
  void ParamCheckedOut();
  void ParamCheckedIn();
  void Violation(const std::string& what);

 private:
  // The first error due of those the watching instruments answer; each counts the call.
  std::optional<PF_Err> Due(std::string_view service);
  template <typename Tell>
  void TellEach(Tell&& tell) const {
    if (!any()) {
      return;
    }
    for (const std::atomic<HostObserver*>& slot : slots_) {
      if (HostObserver* observer = slot.load(std::memory_order_acquire)) {
        tell(*observer);
      }
    }
  }

  // Read for every pixel's sample, on a line of its own.
  alignas(kCacheLine) std::atomic<int> watching_{0};
  std::atomic<int> attached_{0};
  std::array<std::atomic<HostObserver*>, kMaxAttached> slots_{};
  std::array<bool, kMaxAttached> slot_watches_{};
};

}  // namespace simhost
