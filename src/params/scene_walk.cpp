#include "params/scene_walk.h"

#include "host_calls/command_context.h"

namespace {

// The host's light type as the effect's own; false for a type the effect does not know.
bool TypeOf(AEGP_LightType host_type, SceneLightType& type) {
  switch (host_type) {
    case AEGP_LightType_PARALLEL:
      type = SceneLightType::kParallel;
      return true;
    case AEGP_LightType_SPOT:
      type = SceneLightType::kSpot;
      return true;
    case AEGP_LightType_POINT:
      type = SceneLightType::kPoint;
      return true;
    case AEGP_LightType_AMBIENT:
      type = SceneLightType::kAmbient;
      return true;
    default:
      return false;
  }
}

// Walks the composition, stopping at the first host error. What it stops on does not matter:
// the caller falls back to the effect light either way.
class SceneWalk {
 public:
  SceneWalk(CommandContext& context, SceneLightSink& sink) : context_(context), sink_(sink) {}

  bool Run(A_Time time) {
    const PF_ProgPtr effect_ref = context_.in_data->effect_ref;
    const AEGP_PFInterfaceSuite1* pf_interface = context_.suites.PFInterface();
    if (pf_interface->AEGP_ConvertEffectToCompTime(effect_ref, time.value < 0 ? 0 : time.value,
                                                   time.scale, &comp_time_) != 0) {
      return false;
    }
    AEGP_LayerH effect_layer = nullptr;
    if (pf_interface->AEGP_GetEffectLayer(effect_ref, &effect_layer) != 0 ||
        effect_layer == nullptr) {
      return false;
    }
    const AEGP_LayerSuite5* layers = context_.suites.Layer();
    AEGP_CompH comp = nullptr;
    if (layers->AEGP_GetLayerParentComp(effect_layer, &comp) != 0 || comp == nullptr) {
      return false;
    }
    A_long count = 0;
    if (layers->AEGP_GetCompNumLayers(comp, &count) != 0) {
      return false;
    }
    // The effect's own layer is one of them, so fewer than two layers hold no light.
    if (count < 2) {
      return false;
    }
    for (A_long index = 0; index < count; ++index) {
      if (!VisitLayer(comp, index)) {
        return false;
      }
    }
    return offered_ > 0;
  }

 private:
  // False on a host error; a layer that is not an active light is passed over.
  bool VisitLayer(AEGP_CompH comp, A_long index) {
    const AEGP_LayerSuite5* layers = context_.suites.Layer();
    AEGP_LayerH layer = nullptr;
    if (layers->AEGP_GetCompLayerByIndex(comp, index, &layer) != 0) {
      return false;
    }
    if (layer == nullptr) {
      return true;
    }
    A_Boolean active = false;
    if (layers->AEGP_IsVideoActive(layer, AEGP_LTimeMode_CompTime, &comp_time_, &active) != 0) {
      return false;
    }
    if (!active) {
      return true;
    }
    AEGP_ObjectType object_type = AEGP_ObjectType_NONE;
    if (layers->AEGP_GetLayerObjectType(layer, &object_type) != 0) {
      return false;
    }
    if (object_type != AEGP_ObjectType_LIGHT) {
      return true;
    }
    AEGP_LightType host_type = AEGP_LightType_NONE;
    if (context_.suites.Light()->AEGP_GetLightType(layer, &host_type) != 0) {
      return false;
    }
    SceneLight light;
    // A type the effect does not know, AEGP_LightType_NONE among them, is passed over.
    if (!TypeOf(host_type, light.type)) {
      return true;
    }
    if (!ReadLight(layer, light)) {
      return false;
    }
    ++offered_;
    sink_.Offer(light);
    return true;
  }

  bool ReadStream(AEGP_LayerH layer, AEGP_LayerStream stream, AEGP_StreamVal2& value) {
    AEGP_StreamType type = AEGP_StreamType_NO_DATA;
    return context_.suites.Stream()->AEGP_GetLayerStreamValue(
               layer, stream, AEGP_LTimeMode_CompTime, &comp_time_, false, &value, &type) == 0;
  }

  bool ReadLight(AEGP_LayerH layer, SceneLight& light) {
    // Fetched for ambient lights as well, though they have no use for it.
    if (context_.suites.Layer()->AEGP_GetLayerToWorldXformFromView(layer, &comp_time_, &comp_time_,
                                                                   &light.transform) != 0) {
      return false;
    }
    AEGP_StreamVal2 intensity{};
    AEGP_StreamVal2 color{};
    if (!ReadStream(layer, AEGP_LayerStream_INTENSITY, intensity) ||
        !ReadStream(layer, AEGP_LayerStream_COLOR, color)) {
      return false;
    }
    const double t = intensity.one_d * 0.01;
    light.color = {1.0, color.color.red * t, color.color.green * t, color.color.blue * t};
    if (light.type == SceneLightType::kSpot) {
      AEGP_StreamVal2 angle{};
      AEGP_StreamVal2 feather{};
      if (!ReadStream(layer, AEGP_LayerStream_CONE_ANGLE, angle) ||
          !ReadStream(layer, AEGP_LayerStream_CONE_FEATHER, feather)) {
        return false;
      }
      light.cone_angle = angle.one_d;
      light.cone_feather = feather.one_d;
    }
    return true;
  }

  CommandContext& context_;
  SceneLightSink& sink_;
  A_Time comp_time_{};
  A_long offered_ = 0;
};

}  // namespace

bool WalkSceneLights(CommandContext& context, A_Time time, SceneLightSink& sink) {
  return SceneWalk(context, sink).Run(time);
}
