/*
 * Passes the replay's parameter reads, progress reports and band work on to the host: a control
 * becomes a parameter index, and a band becomes a row of a one-pixel-wide iteration whose callback
 * hands the row number to the work.
 */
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
  // Also reached by a value outside the enumeration, so every path returns an index.
  return kParamSpreading;
}

PF_Err AddBand(void* refcon, A_long, A_long band, PF_Pixel8*, PF_Pixel8*) {
  static_cast<const BandWork*>(refcon)->Add(band);
  return PF_Err_NONE;
}

}  // namespace

double HostReplay::ReadAt(DropControl control, A_long what_time) {
  return ReadSlider(in_data_, IndexOf(control), what_time, timing_.local_time_step,
                    timing_.time_scale);
}

PF_Err HostReplay::Progress(A_long count, A_long total) {
  return in_data_->inter.progress(in_data_->effect_ref, count, total);
}

PF_Err HostReplay::ForEachBand(A_long band_count, A_long total, const BandWork& work) {
  // Left, top, right, bottom: 8 bands give rows 0 to 7 of column 0.
  PF_Rect column{0, 0, 1, band_count};
  // The host never writes through refcon; it only hands it back to the routine.
  void* refcon = const_cast<BandWork*>(&work);
  // With total as both start and end, the iteration's own progress range is empty.
  return in_data_->utils->iterate(in_data_, total, total, nullptr, &column, refcon, &AddBand,
                                  field_);
}
