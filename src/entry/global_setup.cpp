/*
 * Fills three fields of the host's output record and always reports success.
 */
#include "entry/global_setup.h"

#include "resources/effect_identity.h"

PF_Err GlobalSetup(PF_OutData* out_data) {
  out_data->my_version = identity::kEffectVersion;
  out_data->out_flags |= identity::kGlobalOutFlags;
  out_data->out_flags2 |= identity::kGlobalOutFlags2;
  return PF_Err_NONE;
}
