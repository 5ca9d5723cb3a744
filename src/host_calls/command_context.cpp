#include "host_calls/command_context.h"
#include "host_calls/host_error.h"
#include "hostapi/pixel_formats.h"

namespace {

SPBasicSuite* RequireBasicSuite(PF_InData* in_data) {
  if (in_data->pica_basicP == nullptr) {
    throw HostError{PF_Err_BAD_CALLBACK_PARAM};
  }
  return in_data->pica_basicP;
}

}  // namespace

CommandContext::CommandContext(PF_InData* in, PF_OutData* out, PF_ParamDef** param_array,
                               PF_EffectWorld* output_world)
    : in_data(in),
      out_data(out),
      params(param_array),
      output(output_world),
      suites(RequireBasicSuite(in)),
      high_quality(in->quality == PF_Quality_HI) {}

PF_PixelFormat CommandContext::QueryPixelFormat() {
  if (pixel_format != PF_PixelFormat_INVALID || output == nullptr) {
    return pixel_format;
  }
  // Asked of the basic suite directly: a missing world suite is no error in a classic render,
  // whose worlds the host makes 8 or 16 bits only and the world's own flags tell apart. A smart
  // render's world may be float, which the flags cannot tell: its format stays unknown, and the
  // render ends with the missing suite's code rather than guess.
  SPBasicSuite* basic = suites.basic();
  const void* suite = nullptr;
  const SPErr err = basic->AcquireSuite(kPFWorldSuite, kPFWorldSuiteVersion2, &suite);
  if (err == kSPNoError && suite != nullptr) {
    static_cast<const PF_WorldSuite2*>(suite)->PF_GetPixelFormat(output, &pixel_format);
  } else if (smart_extra == nullptr) {
    pixel_format = PixelFormatOfWorldFlags(output->world_flags);
  }
  if (suite != nullptr) {
    basic->ReleaseSuite(kPFWorldSuite, kPFWorldSuiteVersion2);
  }
  return pixel_format;
}
