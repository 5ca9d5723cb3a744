// How a host error code reads in a message: the number and, for the codes the host's API
// names, the name ("516 (PF_Err_BAD_CALLBACK_PARAM)").
#pragma once

#include <string>

#include "hostapi/pf_basic.h"

namespace plinket {

std::string HostErrorText(PF_Err error);

}  // namespace plinket
