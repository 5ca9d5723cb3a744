/*
 * Serves the callbacks through which the effect declares, borrows and returns parameters, reports
 * progress and asks whether to stop. A callback first resolves its effect reference to a call,
 * then runs its body through the service guard. Declarations go into the ParamStore and checkouts
 * read from it, while the call itself remembers which PF_ParamDef was filled, so a check-in must
 * pass the same address as its checkout.
 */
#include "simhost/suites/interact_callbacks.h"

#include <string>

#include "simhost/core/call.h"
#include "simhost/core/call_host.h"
#include "simhost/core/service_guard.h"
#include "simhost/params/param_store.h"

namespace simhost {
namespace {

PF_Err CheckoutParam(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                     A_u_long time_scale, PF_ParamDef* param) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    CallHost& host = call->host();
    const PF_Err result = Serve(
        *call, "checkout_param",
        [&] {
          return ServiceArgs{"", {index, what_time, time_step, time_scale}};
        },
        [&]() -> PF_Err {
          if (param == nullptr) {
            return PF_Err_BAD_CALLBACK_PARAM;
          }
          // Index 0 is answered from the call's own definitions, not from the store. The other
          // indices are evaluated by the store at the requested time, with the call's downsample
          // factors.
          if (index == 0) {
            if (call->param_defs.empty()) {
              return PF_Err_INVALID_INDEX;
            }
            *param = call->param_defs[0];
          } else {
            const auto value = host.Reach<ParamStore>().ValueAt(
                index, what_time, time_step, time_scale, call->in_data.downsample_x,
                call->in_data.downsample_y);
            // The store answers an index it cannot serve with an empty value; the effect's
            // definition is then left unwritten.
            if (!value) {
              return PF_Err_INVALID_INDEX;
            }
            *param = *value;
          }
          host.observers().ParamCheckedOut();
          return PF_Err_NONE;
        });
    // Recorded after Serve and from its final result, so the note agrees with what the effect is
    // told. A null definition has no address to check in later and is not noted.
    if (param != nullptr) {
      // A check-in after a failed checkout is accepted, as the effect gives back on every path.
      call->NoteCheckout(param, index, result == PF_Err_NONE, what_time, time_scale);
    }
    return result;
  });
}

PF_Err CheckinParam(PF_ProgPtr effect_ref, PF_ParamDef* param) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    Observers& observers = call->host().observers();
    PF_ParamIndex index = -1;
    // Runs before the service because the log needs the index it finds. The index stays -1 unless
    // NoteCheckin fills it in.
    const Call::Checkin checkin = call->NoteCheckin(param, &index);
    return ServeGiveBack(
        *call, "checkin_param",
        [&] {
          return ServiceArgs{"", {index}};
        },
        [&]() -> PF_Err {
          switch (checkin) {
            case Call::Checkin::kCheckedOut:
              observers.ParamCheckedIn();
              return PF_Err_NONE;
            // Accepted without telling the observers, since the failed checkout was not counted by
            // ParamCheckedOut either; counting it here would unbalance the two.
            case Call::Checkin::kFailedCheckout:
              return PF_Err_NONE;
            case Call::Checkin::kUnknown:
              break;
          }
          observers.Violation("check-in of a parameter never checked out");
          return PF_Err_BAD_CALLBACK_PARAM;
        });
  });
}

PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    ParamStore& params = call->host().Reach<ParamStore>();
    const auto declared = [&] {
      // A null definition is logged with type -1, so the arguments can be built before the body
      // refuses it.
      return def != nullptr ? ServiceArgs{std::string(def->name), {index, def->param_type}}
                            : ServiceArgs{"", {index, -1}};
    };
    return Serve(*call, "add_param", declared, [&]() -> PF_Err {
      if (def == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      // -1 appends; an explicit index must be the next free one.
      if (index != -1 && index != params.Count() + 1) {
        return PF_Err_INVALID_INDEX;
      }
      params.Add(*def);
      return PF_Err_NONE;
    });
  });
}

PF_Err Abort(PF_ProgPtr effect_ref) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    return Serve(
        *call, "abort", [] { return ServiceArgs{}; }, [] { return PF_Err_NONE; });
  });
}

PF_Err Progress(PF_ProgPtr effect_ref, A_long current, A_long total) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    return Serve(
        *call, "progress",
        [&] {
          return ServiceArgs{"", {current, total}};
        },
        [&]() -> PF_Err {
          // The listener is optional; without one the report is only logged and still succeeds.
          if (call->progress_listener) {
            call->progress_listener(current, total);
          }
          return PF_Err_NONE;
        });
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
