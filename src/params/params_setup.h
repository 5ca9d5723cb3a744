// The answer to PF_Cmd_PARAMS_SETUP: adds the effect's controls 1 to 22 to the host in index
// order and declares the parameter count, input layer included.
#pragma once

#include "hostapi/pf_callbacks.h"

// Stops at the first add the host refuses and returns its code; the parameters added until then
// stay with the host and num_params is left as it was.
PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef** params);
