// The interaction callbacks: add_param (the declared parameter set), checkout_param and
// checkin_param (values from the parameter store, every checkout accounted for until its
// check-in), progress (current and total; its result is 0 unless an attached fault answers
// otherwise) and abort.
#pragma once

#include "hostapi/pf_callbacks.h"

namespace simhost {

PF_InteractCallbacks MakeInteractCallbacks();

}  // namespace simhost
