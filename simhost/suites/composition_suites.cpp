/*
 * Answers the effect's questions about the host's composition: its layers, their activity and
 * transforms, and the type and stream values of its lights. Each query goes through one of three
 * routes, by effect reference, by the thread's current call or by layer handle, and ends in a body
 * that checks its arguments and reads the Composition reached from the call's host. Output
 * pointers are written only once the checks have passed. Nothing here changes the composition, and
 * the finished tables are constants that the registration at the end passes on by address.
 */
#include "simhost/suites/composition_suites.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "hostapi/aegp_suites.h"
#include "simhost/composition/composition.h"
#include "simhost/core/call.h"
#include "simhost/core/call_host.h"
#include "simhost/core/current_call.h"
#include "simhost/core/service_guard.h"

namespace simhost {
namespace {

// Compares with the one handle the composition gives out; null counts as a stray handle too,
// unless that handle is itself null. A mismatch is reported as a violation here, so the callers
// only have to return their error.
bool IsOurs(CallHost& host, const char* service, AEGP_CompH comp) {
  if (comp != host.Reach<Composition>().handle()) {
    host.observers().Violation(std::string(service) +
                               ": a composition handle this host never gave out");
    return false;
  }
  return true;
}

// Functions without an effect reference serve the call running on this thread. The logged
// integers arrive as a list, which takes no heap: the host allocates only inside its guard,
// where the effect's allocation accounting does not look.
template <typename Body>
A_Err ServeCurrent(const char* service, std::initializer_list<int64_t> ints, Body&& body) {
  return Guarded([&]() -> PF_Err {
    // Without a running call there is no host to log to or report to, so the function is refused
    // before Serve is reached.
    Call* call = CurrentCall();
    if (call == nullptr) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    return Serve(
        *call, service,
        [&] {
          return ServiceArgs{"", std::vector<int64_t>(ints)};
        },
        [&]() -> PF_Err { return body(call->host()); });
  });
}

// A function about one layer: logged with the layer's index first (-1 for a stray handle) and
// its name as the text; a stray handle is refused and told to the host's instruments.
template <typename Body>
A_Err ServeLayer(const char* service, AEGP_LayerH layerH, std::initializer_list<int64_t> ints,
                 Body&& body) {
  return Guarded([&]() -> PF_Err {
    Call* call = CurrentCall();
    if (call == nullptr) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    CallHost& host = call->host();
    const Composition& comp = host.Reach<Composition>();
    // Looked up once, before Serve, because both the log entry and the body need the result. A
    // negative index marks a handle that matches no layer.
    const int index = comp.IndexOf(layerH);
    const auto layer = [&] {
      // The layer index goes in front of the caller's integers. A video activity query on layer 2
      // at time 48/24 is logged as 2, the time mode, 48, 24.
      ServiceArgs args{index >= 0 ? comp.layer(index).name : "", {index}};
      args.ints.insert(args.ints.end(), ints);
      return args;
    };
    return Serve(*call, service, layer, [&]() -> PF_Err {
      // The refusal sits inside Serve so that a call with a stray handle is still logged. Past
      // this point the body may use the index without checking it again.
      if (index < 0) {
        host.observers().Violation(std::string(service) +
                                   ": a layer handle this host never gave out");
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      return body(comp, index);
    });
  });
}

A_Err GetEffectLayer(PF_ProgPtr effect_ref, AEGP_LayerH* layerPH) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    const Composition& comp = call->host().Reach<Composition>();
    return Serve(
        *call, "AEGP_GetEffectLayer", [] { return ServiceArgs{}; },
        [&]() -> PF_Err {
          // A null output is refused inside the service, after the arguments have been taken for
          // the log, as in the functions below.
          if (layerPH == nullptr) {
            return PF_Err_BAD_CALLBACK_PARAM;
          }
          *layerPH =
              comp.effect_layer_answers_null ? nullptr : comp.LayerHandle(comp.effect_layer());
          return PF_Err_NONE;
        });
  });
}

A_Err ConvertEffectToCompTime(PF_ProgPtr effect_ref, A_long what_time, A_u_long time_scale,
                              A_Time* comp_timePT) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    const Composition& comp = call->host().Reach<Composition>();
    return Serve(
        *call, "AEGP_ConvertEffectToCompTime",
        [&] {
          return ServiceArgs{"", {what_time, time_scale}};
        },
        [&]() -> PF_Err {
          // The scale is the divisor of the time value, so zero has no meaning and is refused
          // before the conversion.
          if (comp_timePT == nullptr || time_scale == 0) {
            return PF_Err_BAD_CALLBACK_PARAM;
          }
          *comp_timePT = comp.EffectToCompTime(what_time, time_scale);
          return PF_Err_NONE;
        });
  });
}

A_Err GetLayerParentComp(AEGP_LayerH layerH, AEGP_CompH* compPH) {
  return ServeLayer("AEGP_GetLayerParentComp", layerH, {},
                    [&](const Composition& comp, int) -> PF_Err {
                      // The composition may be set to answer null here. That is a successful call
                      // with a null handle, which the effect has to handle apart from an error.
                      if (compPH == nullptr) {
                        return PF_Err_BAD_CALLBACK_PARAM;
                      }
                      *compPH = comp.parent_comp_answers_null ? nullptr : comp.handle();
                      return PF_Err_NONE;
                    });
}

A_Err GetCompNumLayers(AEGP_CompH compH, A_long* num_layersPL) {
  return ServeCurrent("AEGP_GetCompNumLayers", {}, [&](CallHost& host) -> PF_Err {
    // The order matters: with a null output pointer the handle is not examined, so no violation is
    // reported for it.
    if (num_layersPL == nullptr || !IsOurs(host, "AEGP_GetCompNumLayers", compH)) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    *num_layersPL = host.Reach<Composition>().size();
    return PF_Err_NONE;
  });
}

A_Err GetCompLayerByIndex(AEGP_CompH compH, A_long layer_indexL, AEGP_LayerH* layerPH) {
  return ServeCurrent("AEGP_GetCompLayerByIndex", {layer_indexL}, [&](CallHost& host) -> PF_Err {
    const Composition& comp = host.Reach<Composition>();
    // Valid indices run from 0 to size() - 1: with 3 layers, 2 is accepted and 3 is refused. The
    // range is checked before layer() is called with the index. An index out of range is an
    // ordinary error and is not reported as a violation, unlike a foreign composition handle.
    if (layerPH == nullptr || !IsOurs(host, "AEGP_GetCompLayerByIndex", compH) ||
        layer_indexL < 0 || layer_indexL >= comp.size()) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    *layerPH = comp.layer(layer_indexL).answers_null ? nullptr : comp.LayerHandle(layer_indexL);
    return PF_Err_NONE;
  });
}

// The time helpers let the log arguments be built before the pointer has been checked: a null time
// is logged as value 0, scale 0. The body then refuses it through Usable.
int64_t ValueOf(const A_Time* time) {
  return time != nullptr ? time->value : 0;
}
int64_t ScaleOf(const A_Time* time) {
  return time != nullptr ? time->scale : 0;
}
// A time is a fraction, value over scale, so a scale of zero cannot be turned into seconds.
// Negative values and scales pass.
bool Usable(const A_Time* time) {
  return time != nullptr && time->scale != 0;
}

A_Err IsVideoActive(AEGP_LayerH layerH, AEGP_LTimeMode time_mode, const A_Time* timePT,
                    A_Boolean* is_activePB) {
  return ServeLayer("AEGP_IsVideoActive", layerH, {time_mode, ValueOf(timePT), ScaleOf(timePT)},
                    [&](const Composition& comp, int layer) -> PF_Err {
                      // Checked before the time is dereferenced below. The time mode is handed to
                      // CompSeconds together with the layer, so the activity test itself works in
                      // composition seconds.
                      if (!Usable(timePT) || is_activePB == nullptr) {
                        return PF_Err_BAD_CALLBACK_PARAM;
                      }
                      *is_activePB =
                          comp.IsVideoActive(layer, comp.CompSeconds(layer, time_mode, *timePT));
                      return PF_Err_NONE;
                    });
}

A_Err GetLayerObjectType(AEGP_LayerH layerH, AEGP_ObjectType* object_type) {
  return ServeLayer("AEGP_GetLayerObjectType", layerH, {},
                    [&](const Composition& comp, int layer) -> PF_Err {
                      if (object_type == nullptr) {
                        return PF_Err_BAD_CALLBACK_PARAM;
                      }
                      *object_type = comp.layer(layer).object_type;
                      return PF_Err_NONE;
                    });
}

A_Err GetLayerToWorldXformFromView(AEGP_LayerH layerH, const A_Time* view_timePT,
                                   const A_Time* comp_timePT, A_Matrix4* transform) {
  return ServeLayer(
      "AEGP_GetLayerToWorldXformFromView", layerH,
      {ValueOf(view_timePT), ScaleOf(view_timePT), ValueOf(comp_timePT), ScaleOf(comp_timePT)},
      [&](const Composition& comp, int layer) -> PF_Err {
        // Both times must be usable, but the matrix is computed from the composition time alone;
        // the view time is just checked and logged.
        if (!Usable(view_timePT) || !Usable(comp_timePT) || transform == nullptr) {
          return PF_Err_BAD_CALLBACK_PARAM;
        }
        *transform = comp.LayerToWorld(
            layer, comp.CompSeconds(layer, AEGP_LTimeMode_CompTime, *comp_timePT));
        return PF_Err_NONE;
      });
}

A_Err GetLightType(AEGP_LayerH layerH, AEGP_LightType* light_type) {
  return ServeLayer("AEGP_GetLightType", layerH, {},
                    [&](const Composition& comp, int layer) -> PF_Err {
                      const Layer& l = comp.layer(layer);
                      // A layer that is not a light has no light type to give, so the query is an
                      // error and the output stays as it was.
                      if (light_type == nullptr || l.object_type != AEGP_ObjectType_LIGHT) {
                        return PF_Err_BAD_CALLBACK_PARAM;
                      }
                      *light_type = l.light_type;
                      return PF_Err_NONE;
                    });
}

A_Err SetLightType(AEGP_LayerH layerH, AEGP_LightType light_type) {
  // The effect only looks at the composition; changing it is refused.
  return ServeLayer("AEGP_SetLightType", layerH, {light_type},
                    [](const Composition&, int) -> PF_Err { return PF_Err_BAD_CALLBACK_PARAM; });
}

// The stream's value at a time, as the host's stream record and type.
PF_Err StreamValue(const LightStreams& s, AEGP_LayerStream which, double seconds,
                   AEGP_StreamVal2& value, AEGP_StreamType& type) {
  // Both outputs are set before the stream is chosen: the scalar streams need to fill in just
  // one_d, and the colour stream replaces the type. An unknown stream returns an error with the
  // value cleared, so callers should look at the result first.
  value = {};
  type = AEGP_StreamType_OneD;
  switch (which) {
    case AEGP_LayerStream_INTENSITY:
      value.one_d = s.intensity.At(seconds);
      return PF_Err_NONE;
    case AEGP_LayerStream_COLOR: {
      const LightColor c = s.color.At(seconds);
      // The light's colour has three components; the record's leading one is fixed at 1.0.
      value.color = {1.0, c.red, c.green, c.blue};
      type = AEGP_StreamType_COLOR;
      return PF_Err_NONE;
    }
    case AEGP_LayerStream_CONE_ANGLE:
      value.one_d = s.cone_angle.At(seconds);
      return PF_Err_NONE;
    case AEGP_LayerStream_CONE_FEATHER:
      value.one_d = s.cone_feather.At(seconds);
      return PF_Err_NONE;
    default:
      return PF_Err_BAD_CALLBACK_PARAM;
  }
}

A_Err GetLayerStreamValue(AEGP_LayerH layerH, AEGP_LayerStream which_stream,
                          AEGP_LTimeMode time_mode, const A_Time* timePT, A_Boolean pre_expression,
                          AEGP_StreamVal2* stream_valP, AEGP_StreamType* stream_typeP) {
  return ServeLayer("AEGP_GetLayerStreamValue", layerH,
                    {which_stream, time_mode, ValueOf(timePT), ScaleOf(timePT), pre_expression},
                    [&](const Composition& comp, int layer) -> PF_Err {
                      const Layer& l = comp.layer(layer);
                      // The light test comes before the streams are read, so a stream query on
                      // another kind of layer fails whatever stream it names.
                      if (!Usable(timePT) || stream_valP == nullptr || stream_typeP == nullptr ||
                          l.object_type != AEGP_ObjectType_LIGHT) {
                        return PF_Err_BAD_CALLBACK_PARAM;
                      }
                      // Evaluated into locals because StreamValue overwrites its outputs even when
                      // it fails. The effect's own variables are written only on success, value
                      // and type together.
                      AEGP_StreamVal2 value;
                      AEGP_StreamType type;
                      const PF_Err err =
                          StreamValue(l.streams, which_stream,
                                      comp.CompSeconds(layer, time_mode, *timePT), value, type);
                      if (err == PF_Err_NONE) {
                        *stream_valP = value;
                        *stream_typeP = type;
                      }
                      return err;
                    });
}

// The tables have static storage, so the pointers registered below stay valid while calls are
// running. The order of the entries must follow the suite structs, as they are filled by position.
const AEGP_PFInterfaceSuite1 kPFInterfaceSuite1{&GetEffectLayer, &ConvertEffectToCompTime, {}};
const AEGP_LayerSuite5 kLayerSuite5{&GetLayerParentComp,
                                    &GetCompNumLayers,
                                    &GetCompLayerByIndex,
                                    &IsVideoActive,
                                    &GetLayerObjectType,
                                    &GetLayerToWorldXformFromView,
                                    {}};
const AEGP_LightSuite1 kLightSuite1{&GetLightType, &SetLightType};
const AEGP_StreamSuite4 kStreamSuite4{&GetLayerStreamValue, {}};

}  // namespace

// Each table is registered under the name and version the effect asks for; the registry receives
// an address, so a table must not be replaced by a temporary.
void RegisterCompositionSuites(SuiteRegistry& suites) {
  suites.Register(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1, &kPFInterfaceSuite1);
  suites.Register(kAEGPLayerSuite, kAEGPLayerSuiteVersion5, &kLayerSuite5);
  suites.Register(kAEGPLightSuite, kAEGPLightSuiteVersion1, &kLightSuite1);
  suites.Register(kAEGPStreamSuite, kAEGPStreamSuiteVersion4, &kStreamSuite4);
}

}  // namespace simhost
