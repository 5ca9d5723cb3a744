// The host's maths functions that the stages call, as plain function pointers taken from the
// host's ANSI callbacks once per call. The stages use the host's functions rather than the
// standard library's, so a frame's square roots, sines and powers are the host's own.
#pragma once

#include "hostapi/pf_callbacks.h"

struct HostMaths {
  PF_FpLong (*sqrt)(PF_FpLong);
  PF_FpLong (*sin)(PF_FpLong);
  PF_FpLong (*cos)(PF_FpLong);
  PF_FpLong (*pow)(PF_FpLong, PF_FpLong);
};

inline HostMaths MathsOf(const PF_ANSICallbacks& ansi) {
  return {ansi.sqrt, ansi.sin, ansi.cos, ansi.pow};
}
