// The per-call context through which every command handler after the entry point reaches the
// host: the call's records, the render's worlds, the suite cache and the cached output format.
// It lives on MainEntry's stack for one call and owns nothing but its suites.
#pragma once

#include "host_calls/suite_cache.h"
#include "hostapi/pf_entry.h"

struct CommandContext {
  // Throws a HostError of PF_Err_BAD_CALLBACK_PARAM when in_data carries no basic suite.
  CommandContext(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef** params,
                 PF_EffectWorld* output);
  CommandContext(const CommandContext&) = delete;
  CommandContext& operator=(const CommandContext&) = delete;

  // The output world's pixel format, asked of the host once per call.
  PF_PixelFormat QueryPixelFormat();

  PF_InData* in_data;
  PF_OutData* out_data;
  PF_ParamDef** params;
  PF_EffectWorld* output;
  PF_EffectWorld* input = nullptr;
  PF_SmartRenderExtra* smart_extra = nullptr;
  SuiteCache suites;
  PF_PixelFormat pixel_format = PF_PixelFormat_INVALID;
  bool high_quality;
};
