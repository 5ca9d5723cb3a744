// What the host-service layer throws when the host cannot give what a call needs (a suite it
// lacks, no basic suite at all): the host's code for it, carried to the command's guard, which
// returns it as the command's result.
#pragma once

#include "hostapi/pf_basic.h"

struct HostError {
  PF_Err code;
};
