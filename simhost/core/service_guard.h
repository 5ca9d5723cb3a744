// The outer wrapper of every C callback the host hands the effect, and the door each service
// goes through. Guarded marks the work as host code and turns anything thrown inside the host
// into an error code, since nothing may unwind through the effect's frames from the host. Serve
// and ServeGiveBack pass a service of a call through its host's door (simhost/core/observers.h):
// args() gives what the call log keeps of it, made only when an instrument watches calls.
#pragma once

#include <new>
#include <string_view>

#include "hostapi/pf_basic.h"
#include "simhost/core/call.h"
#include "simhost/core/call_host.h"
#include "simhost/threads/host_code_scope.h"

namespace simhost {

template <typename Function>
PF_Err Guarded(Function&& function) noexcept {
  HostCodeScope host_code;
  try {
    return function();
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  } catch (...) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}

// Guarded, for a callback that names its call by effect_ref; an effect_ref that names no call
// is a bad parameter.
template <typename Body>
PF_Err GuardedOnCall(PF_ProgPtr effect_ref, Body&& body) noexcept {
  return Guarded([&]() -> PF_Err {
    Call* call = Call::FromEffectRef(effect_ref);
    if (call == nullptr) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    return body(call);
  });
}

template <typename Args, typename Body>
PF_Err Serve(const Call& call, std::string_view service, Args&& args, Body&& body) {
  return call.host().observers().Serve(call.serial(), service, args, body);
}

template <typename Args, typename Body>
PF_Err ServeGiveBack(const Call& call, std::string_view service, Args&& args, Body&& body) {
  return call.host().observers().ServeGiveBack(call.serial(), service, args, body);
}

}  // namespace simhost
