// The command the calling thread is running for the effect. Services reached without an
// effect reference (the basic suite, PF_GetPixelFormat) find their host and call through it.
// Set by Host::Run for its thread; a host component that calls into the effect from threads of
// its own (a pixel iterator) sets it there too.
#pragma once

namespace simhost {

class Call;

// The call running on this thread, or null outside any.
Call* CurrentCall();

class CurrentCallScope {
 public:
  explicit CurrentCallScope(Call* call);
  ~CurrentCallScope();
  CurrentCallScope(const CurrentCallScope&) = delete;
  CurrentCallScope& operator=(const CurrentCallScope&) = delete;

 private:
  Call* previous_;
};

}  // namespace simhost
