#include "simhost/suites/interact_callbacks.h"

#include "simhost/core/service_guard.h"
#include "simhost/run/host.h"

namespace simhost {
namespace {

PF_Err CheckoutParam(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                     A_u_long time_scale, PF_ParamDef* param) {
  return Guarded([&]() -> PF_Err {
    Call* call = Call::FromEffectRef(effect_ref);
    if (call == nullptr) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    Host& host = call->host();
    const PF_Err result = host.Serve(
        call, "checkout_param", "", {index, what_time, time_step, time_scale}, [&]() -> PF_Err {
          if (param == nullptr) {
            return PF_Err_BAD_CALLBACK_PARAM;
          }
          if (index == 0) {
            if (call->param_defs.empty()) {
              return PF_Err_INVALID_INDEX;
            }
            *param = call->param_defs[0];
          } else {
            const auto value =
                host.params().ValueAt(index, what_time, time_step, time_scale,
                                      call->in_data.downsample_x, call->in_data.downsample_y);
            if (!value) {
              return PF_Err_INVALID_INDEX;
            }
            *param = *value;
          }
          host.ledger().ParamCheckedOut();
          return PF_Err_NONE;
        });
    if (param != nullptr) {
      // A check-in after a failed checkout is accepted, as the effect gives back on every path.
      call->NoteCheckout(param, index, result == PF_Err_NONE, what_time, time_scale);
    }
    return result;
  });
}

PF_Err CheckinParam(PF_ProgPtr effect_ref, PF_ParamDef* param) {
  return Guarded([&]() -> PF_Err {
    Call* call = Call::FromEffectRef(effect_ref);
    if (call == nullptr) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    Host& host = call->host();
    PF_ParamIndex index = -1;
    const Call::Checkin checkin = call->NoteCheckin(param, &index);
    return host.ServeGiveBack(call, "checkin_param", "", {index}, [&]() -> PF_Err {
      switch (checkin) {
        case Call::Checkin::kCheckedOut:
          host.ledger().ParamCheckedIn();
          return PF_Err_NONE;
        case Call::Checkin::kFailedCheckout:
          return PF_Err_NONE;
        case Call::Checkin::kUnknown:
          break;
      }
      host.ledger().Violation("check-in of a parameter never checked out");
      return PF_Err_BAD_CALLBACK_PARAM;
    });
  });
}

PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def) {
  return Guarded([&]() -> PF_Err {
    Call* call = Call::FromEffectRef(effect_ref);
    if (call == nullptr) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    Host& host = call->host();
    const std::string name = def != nullptr ? std::string(def->name) : std::string();
    const int64_t type = def != nullptr ? def->param_type : -1;
    return host.Serve(call, "add_param", name, {index, type}, [&]() -> PF_Err {
      if (def == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      // -1 appends; an explicit index must be the next free one.
      if (index != -1 && index != host.params().Count() + 1) {
        return PF_Err_INVALID_INDEX;
      }
      host.params().Add(*def);
      return PF_Err_NONE;
    });
  });
}

PF_Err Abort(PF_ProgPtr effect_ref) {
  return Guarded([&]() -> PF_Err {
    Call* call = Call::FromEffectRef(effect_ref);
    if (call == nullptr) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    return call->host().Serve(call, "abort", "", {}, [] { return PF_Err_NONE; });
  });
}

PF_Err Progress(PF_ProgPtr effect_ref, A_long current, A_long total) {
  return Guarded([&]() -> PF_Err {
    Call* call = Call::FromEffectRef(effect_ref);
    if (call == nullptr) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    return call->host().Serve(call, "progress", "", {current, total}, [] { return PF_Err_NONE; });
  });
}

}  // namespace

PF_InteractCallbacks MakeInteractCallbacks() {
  PF_InteractCallbacks inter{};
  inter.checkout_param = &CheckoutParam;
  inter.checkin_param = &CheckinParam;
  inter.add_param = &AddParam;
  inter.abort = &Abort;
  inter.progress = &Progress;
  return inter;
}

}  // namespace simhost
