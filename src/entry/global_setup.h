// The answer to PF_Cmd_GLOBAL_SETUP: the effect's version and its global flags, ORed into what
// the host passed so the host's own bits survive.
#pragma once

#include "hostapi/pf_callbacks.h"

PF_Err GlobalSetup(PF_OutData* out_data);
