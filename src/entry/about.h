// The answer to PF_Cmd_ABOUT: the family, the effect's name, version and platform, a notice and
// the description, written into out_data->return_msg after whatever text the host put there,
// cut to the 255 characters the message holds.
#pragma once

#include "hostapi/pf_callbacks.h"

PF_Err About(PF_InData* in_data, PF_OutData* out_data);
