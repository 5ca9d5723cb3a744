// The module's one exported function, through which the host sends every command. Tests and the
// in-process host call it directly; the host proper finds it by name in the loaded module.
#pragma once

#include "hostapi/pf_entry.h"

#if defined(_WIN32)
#define PLINKET_EXPORT __declspec(dllexport)
#else
#define PLINKET_EXPORT __attribute__((visibility("default")))
#endif

// Answers nine selectors and succeeds on every other without touching anything. Whatever a
// command throws becomes its result: an allocation failure PF_Err_OUT_OF_MEMORY, a HostError
// its code, anything else PF_Err_BAD_CALLBACK_PARAM.
extern "C" PLINKET_EXPORT PF_Err MainEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                           PF_ParamDef* params[], PF_LayerDef* output, void* extra);
