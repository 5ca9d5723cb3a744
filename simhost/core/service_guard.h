// The outer wrapper of every C callback the host hands the effect: marks the work as host code
// and turns anything thrown inside the host into an error code, since nothing may unwind through
// the effect's frames from the host.
#pragma once

#include <new>

#include "hostapi/pf_basic.h"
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

}  // namespace simhost
