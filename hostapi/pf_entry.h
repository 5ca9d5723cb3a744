// The one function an effect module exports, and the whole API in one include.
#pragma once

#include "hostapi/aegp_suites.h"
#include "hostapi/pf_basic.h"
#include "hostapi/pf_callbacks.h"
#include "hostapi/pf_params.h"
#include "hostapi/pf_smart.h"
#include "hostapi/pf_suites.h"
#include "hostapi/pf_world.h"

extern "C" {

// The form of the module's entry point, as the host calls it.
typedef PF_Err (*PF_MainEntryFunc)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                   PF_ParamDef* params[], PF_LayerDef* output, void* extra);

}  // extern "C"
