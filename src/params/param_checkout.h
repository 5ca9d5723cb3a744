// One parameter checked out from the host at a time, held by a scope: the check-in is made when
// the scope ends, on every path, whatever the checkout returned and also when an exception
// passes.
#pragma once

#include <cstring>

#include "hostapi/pf_callbacks.h"

class ParamCheckout {
 public:
  ParamCheckout(PF_InData* in_data, PF_ParamIndex index, A_long what_time, A_long time_step,
                A_u_long time_scale)
      : in_data_(in_data) {
    std::memset(&def_, 0, sizeof def_);
    err_ = in_data_->inter.checkout_param(in_data_->effect_ref, index, what_time, time_step,
                                          time_scale, &def_);
  }
  ~ParamCheckout() { in_data_->inter.checkin_param(in_data_->effect_ref, &def_); }
  ParamCheckout(const ParamCheckout&) = delete;
  ParamCheckout& operator=(const ParamCheckout&) = delete;

  // The host delivered no value: the definition holds nothing to read.
  bool failed() const { return err_ != PF_Err_NONE; }
  const PF_ParamDef& def() const { return def_; }

 private:
  PF_InData* in_data_;
  PF_ParamDef def_;
  PF_Err err_;
};
