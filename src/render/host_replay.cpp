#include "render/host_replay.h"

#include "hostapi/pf_callbacks.h"
#include "params/param_index.h"
#include "params/param_readers.h"

namespace {

PF_ParamIndex IndexOf(DropControl control) {
  switch (control) {
    case DropControl::kDripRate:
      return kParamDripRate;
    case DropControl::kRippling:
      return kParamRippling;
    case DropControl::kRippleHeight:
      return kParamRippleHeight;
    case DropControl::kSpreading:
      break;
  }
  return kParamSpreading;
}

}  // namespace

double HostReplay::ReadAt(DropControl control, A_long what_time) {
  return ReadSlider(in_data_, IndexOf(control), what_time, timing_.local_time_step,
                    timing_.time_scale);
}

PF_Err HostReplay::Progress(A_long count, A_long total) {
  return in_data_->inter.progress(in_data_->effect_ref, count, total);
}
