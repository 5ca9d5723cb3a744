// The ANSI block of the utility callbacks: the standard library's maths and string functions,
// so the effect computes with the host's sqrt, pow, sin, cos and formats with its sprintf.
// These are pure functions that cannot fail, so they are neither logged nor counted for faults.
#pragma once

#include "hostapi/pf_callbacks.h"

namespace simhost {

PF_ANSICallbacks MakeAnsiCallbacks();

}  // namespace simhost
