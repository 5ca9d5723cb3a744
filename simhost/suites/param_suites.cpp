#include "simhost/suites/param_suites.h"

#include "simhost/core/service_guard.h"
#include "simhost/run/host.h"

namespace simhost {
namespace {

PF_Err UpdateParamUI(PF_ProgPtr effect_ref, PF_ParamIndex index, const PF_ParamDef* def) {
  return Guarded([&]() -> PF_Err {
    Call* call = Call::FromEffectRef(effect_ref);
    if (call == nullptr) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    Host& host = call->host();
    const std::vector<int64_t> ints = def != nullptr
                                          ? std::vector<int64_t>{index, def->ui_flags, def->flags}
                                          : std::vector<int64_t>{index};
    return host.Serve(call, "PF_UpdateParamUI", "", ints, [&]() -> PF_Err {
      if (def == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      // The input layer's look is the host's own.
      if (index < 1 || !host.params().ui().Update(index, *def)) {
        return PF_Err_INVALID_INDEX;
      }
      return PF_Err_NONE;
    });
  });
}

PF_Err GetFloatingPointColorFromColorDef(PF_ProgPtr effect_ref, const PF_ParamDef* def,
                                         PF_PixelFloat* color) {
  return Guarded([&]() -> PF_Err {
    Call* call = Call::FromEffectRef(effect_ref);
    if (call == nullptr) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    Host& host = call->host();
    const std::optional<Call::OpenCheckout> checkout = call->FindCheckout(def);
    const std::vector<int64_t> ints =
        checkout ? std::vector<int64_t>{checkout->index, checkout->what_time}
                 : std::vector<int64_t>{};
    return host.Serve(call, "PF_GetFloatingPointColorFromColorDef", "", ints, [&]() -> PF_Err {
      if (def == nullptr || color == nullptr || def->param_type != PF_Param_COLOR) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      if (checkout) {
        *color = host.params().timelines().FloatColorAt(checkout->index, checkout->what_time,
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
