// The exception guard around every command: whatever a command throws becomes its result code,
// so nothing but a PF_Err ever reaches the host. An allocation failure is PF_Err_OUT_OF_MEMORY,
// a HostError (the host-service layer's) is its code, anything else is
// PF_Err_BAD_CALLBACK_PARAM, a bare integer too. A context the command built is destroyed, and its
// suites released, before the code is returned.
#pragma once

#include <new>

#include "host_calls/host_error.h"
#include "hostapi/pf_basic.h"

template <typename Command>
PF_Err RunGuarded(Command&& command) noexcept {
  try {
    return command();
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  } catch (const HostError& error) {
    return error.code;
  } catch (...) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
}
