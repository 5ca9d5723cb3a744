// The host's maths functions that the stages call, as plain function pointers taken from the
// host's ANSI callbacks once per call (host_calls/call_records.h). The stages use the host's
// functions rather than the standard library's, so a frame's square roots, sines and powers are
// the host's own.
#pragma once

#include "hostapi/pf_basic.h"

struct HostMaths {
  PF_FpLong (*sqrt)(PF_FpLong);
  PF_FpLong (*sin)(PF_FpLong);
  PF_FpLong (*cos)(PF_FpLong);
  PF_FpLong (*pow)(PF_FpLong, PF_FpLong);
};
