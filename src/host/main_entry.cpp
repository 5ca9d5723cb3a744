// Placeholder entry point; replaced by the dispatching entry.
#include "hostapi/pf_entry.h"

extern "C" __attribute__((visibility("default"))) PF_Err MainEntry(PF_Cmd, PF_InData*, PF_OutData*,
                                                                PF_ParamDef*[], PF_LayerDef*,
                                                                void*) {
  return PF_Err_NONE;
}
