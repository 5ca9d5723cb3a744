/*
 * Answers the two parameter suites from the ParamStore of the host behind the calling effect
 * reference. Both entries go through GuardedOnCall, which supplies the call, and then Serve, which
 * takes the service name, a lambda building its arguments and the work itself. The checks on the
 * effect's pointers sit inside that work. The function tables are constants of static lifetime, so
 * the registry can be given their addresses.
 */
#include "simhost/suites/param_suites.h"

#include "simhost/core/call.h"
#include "simhost/core/call_host.h"
#include "simhost/core/service_guard.h"
#include "simhost/params/param_store.h"

namespace simhost {
namespace {

PF_Err UpdateParamUI(PF_ProgPtr effect_ref, PF_ParamIndex index, const PF_ParamDef* def) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    ParamStore& params = call->host().Reach<ParamStore>();
    // The arguments are built apart from the body's null test, so def is tested here too; without
    // a definition the index stands alone.
    const auto look = [&] {
      return def != nullptr ? ServiceArgs{"", {index, def->ui_flags, def->flags}}
                            : ServiceArgs{"", {index}};
    };
    return Serve(*call, "PF_UpdateParamUI", look, [&]() -> PF_Err {
      if (def == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      // The input layer's look is the host's own.
      if (index < 1 || !params.ui().Update(index, *def)) {
        // Index 0 fails the first test, so Update is not asked about it; a false from Update gets
        // the same answer.
        return PF_Err_INVALID_INDEX;
      }
      return PF_Err_NONE;
    });
  });
}

PF_Err GetFloatingPointColorFromColorDef(PF_ProgPtr effect_ref, const PF_ParamDef* def,
                                         PF_PixelFloat* color) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    ParamStore& params = call->host().Reach<ParamStore>();
    // One lookup serves both the service's arguments and the choice of answer below.
    const std::optional<Call::OpenCheckout> checkout = call->FindCheckout(def);
    const auto checked_out = [&] {
      return checkout ? ServiceArgs{"", {checkout->index, checkout->what_time}} : ServiceArgs{};
    };
    return Serve(*call, "PF_GetFloatingPointColorFromColorDef", checked_out, [&]() -> PF_Err {
      if (def == nullptr || color == nullptr || def->param_type != PF_Param_COLOR) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      // A checked-out control is read from its timeline at the checkout's own time, and the value
      // in def is left unread. Otherwise each 8-bit channel is divided by 255, so 51 becomes 0.2
      // and 255 becomes 1.0.
      if (checkout) {
        *color = params.timelines().FloatColorAt(checkout->index, checkout->what_time,
                                                 checkout->time_scale);
        return PF_Err_NONE;
      }
      // A definition the host did not check out carries only its 8-bit colour.
      const PF_Pixel8& c = def->u.cd.value;
      *color = {c.alpha / 255.0f, c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f};
      return PF_Err_NONE;
    });
  });
}

const PF_ParamUtilsSuite2 kParamUtilsSuite2{&UpdateParamUI, {}};
const PF_ColorParamSuite1 kColorParamSuite1{&GetFloatingPointColorFromColorDef};

}  // namespace

const PF_ParamUtilsSuite2* ParamUtilsSuite2() {
  return &kParamUtilsSuite2;
}

const PF_ColorParamSuite1* ColorParamSuite1() {
  return &kColorParamSuite1;
}

void RegisterParamSuites(SuiteRegistry& registry) {
  registry.Register(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion2, ParamUtilsSuite2());
  registry.Register(kPFColorParamSuite, kPFColorParamSuiteVersion1, ColorParamSuite1());
}

}  // namespace simhost
