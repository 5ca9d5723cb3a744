// The host as each of its services finds it from the call it serves: the settings new calls start
// from, the instruments attached to it (simhost/core/observers.h), the suites it offers, and the
// parts of the host a service reaches, each by its own type (the parameter store, the
// composition, the worlds made for the effect). A service reaches only what it names, never the
// host as a whole; the host provides its parts when it is made.
#pragma once

#include <stdexcept>
#include <vector>

#include "simhost/core/host_settings.h"
#include "simhost/core/observers.h"
#include "simhost/core/suite_registry.h"
#include "simhost/threads/cache_line.h"

namespace simhost {

class CallHost {
 public:
  explicit CallHost(HostSettings settings) : settings_(settings) {}
  CallHost(const CallHost&) = delete;
  CallHost& operator=(const CallHost&) = delete;

  HostSettings& settings() { return settings_; }
  const HostSettings& settings() const { return settings_; }
  Observers& observers() { return observers_; }
  SuiteRegistry& suites() { return suites_; }

  // The part of type Part the host provides; std::logic_error for one it does not.
  template <typename Part>
  Part& Reach() const {
    for (const Provided& provided : parts_) {
      if (provided.tag == &kPartTag<Part>) {
        return *static_cast<Part*>(provided.part);
      }
    }
    throw std::logic_error("a service reached for a part this host does not provide");
  }

 protected:
  ~CallHost() = default;
  template <typename Part>
  void Provide(Part& part) {
    parts_.push_back({&kPartTag<Part>, &part});
  }

 private:
  // One address per type of part, the same in every unit.
  template <typename Part>
  static inline constexpr char kPartTag = 0;
  struct Provided {
    const void* tag;
    void* part;
  };

  // Read for the samples of a wrong-depth world and by every new call.
  alignas(kCacheLine) HostSettings settings_;
  Observers observers_;
  SuiteRegistry suites_;
  std::vector<Provided> parts_;
};

}  // namespace simhost
