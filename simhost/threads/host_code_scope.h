// Marks the stretches of a thread's work that belong to the simulated host rather than to the
// effect, so test probes that watch the effect's allocations can leave the host's own alone.
#pragma once

namespace simhost {

// True while this thread runs host code (a callback, or Run's own bookkeeping).
bool InHostCode();

// Host code for the lifetime of the scope; nests.
class HostCodeScope {
 public:
  HostCodeScope();
  ~HostCodeScope();
  HostCodeScope(const HostCodeScope&) = delete;
  HostCodeScope& operator=(const HostCodeScope&) = delete;
};

// Effect code for the lifetime of the scope, even inside host code (Run calling the entry point).
class EffectCodeScope {
 public:
  EffectCodeScope();
  ~EffectCodeScope();
  EffectCodeScope(const EffectCodeScope&) = delete;
  EffectCodeScope& operator=(const EffectCodeScope&) = delete;

 private:
  int saved_depth_;
};

}  // namespace simhost
