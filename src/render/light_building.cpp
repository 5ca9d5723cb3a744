/*
 * Builds the light rig in a fixed order: the shading controls make the rig, then the popup decides
 * whether the one effect light or the composition's lights go into it. A scene walk pushes its
 * lights through RigSink straight into the same rig, and a walk that reports failure gets the
 * effect light as well.
 */
#include "render/light_building.h"

#include "host_calls/call_records.h"
#include "host_calls/command_context.h"
#include "light/effect_light.h"
#include "light/scene_lights.h"
#include "params/light_readers.h"
#include "params/param_index.h"
#include "params/param_readers.h"
#include "params/scene_walk.h"

void RigSink::Offer(const SceneLight& light) {
  AddSceneLight(rig_, light, maths_);
}

template <typename Pixel>
std::unique_ptr<LightRig> BuildLightRig(CommandContext& context, double inverse_scale_x,
                                        double inverse_scale_y, double extent_width,
                                        double extent_height, double origin_offset_x,
                                        double origin_offset_y) {
  PF_InData* in_data = context.in_data;
  const HostMaths maths = MathsOf(in_data->utils->ansi);
  const ReadTime t{in_data->current_time, in_data->time_step, in_data->time_scale};
  // The rig exists before a light is read, since both kinds of light are added to it; if a later
  // read throws, the unique_ptr frees it.
  auto rig = MakeLightRig(ReadShadingControls(in_data, t), maths, origin_offset_x, origin_offset_y);

  const LayerFrame frame{inverse_scale_x, inverse_scale_y, extent_width, extent_height};
  // Shared by the chosen effect light and the fallback, so both read the same controls at the same
  // time t and come out alike.
  const auto add_effect_light = [&] {
    AddEffectLight(*rig, ReadEffectLightControls<Pixel>(context, t), frame, maths);
  };
  if (ReadPopup(in_data, kParamUsing, t.what_time, t.time_step, t.time_scale) ==
      kUsingEffectLight) {
    add_effect_light();
    return rig;
  }
  // Lights the composition offered before it failed stay, beside the effect light.
  RigSink sink(*rig, maths);
  if (!WalkSceneLights(context, A_Time{in_data->current_time, in_data->time_scale}, sink)) {
    add_effect_light();
  }
  return rig;
}

template std::unique_ptr<LightRig> BuildLightRig<PF_Pixel8>(CommandContext&, double, double, double,
                                                            double, double, double);
template std::unique_ptr<LightRig> BuildLightRig<PF_Pixel16>(CommandContext&, double, double,
                                                             double, double, double, double);
template std::unique_ptr<LightRig> BuildLightRig<PF_PixelFloat>(CommandContext&, double, double,
                                                                double, double, double, double);
