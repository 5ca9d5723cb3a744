/*
 * Gathers shading and light controls into plain structs, checking parameters out one at a time.
 * All reads in a call share one ReadTime, so the values belong to the same moment. A failed
 * checkout yields the control's table default, without telling the caller.
 */
#include "params/light_readers.h"

#include "core/pixel_traits.h"
#include "host_calls/command_context.h"
#include "params/param_index.h"
#include "params/param_readers.h"

namespace {

// Serves angles too, since both kinds keep their fixed-point value in the same place.
double Slider(PF_InData* in_data, const ReadTime& t, PF_ParamIndex index) {
  return ReadSlider(in_data, index, t.what_time, t.time_step, t.time_scale);
}

}  // namespace

ShadingControls ReadShadingControls(PF_InData* in_data, const ReadTime& t) {
  ShadingControls shading;
  shading.ambient = Slider(in_data, t, kParamAmbient);
  shading.diffuse = Slider(in_data, t, kParamDiffuse);
  shading.specular = Slider(in_data, t, kParamSpecular);
  // Not a percentage like its neighbours: the default 983 reads as 983 / 65536, about 0.015.
  shading.roughness = Slider(in_data, t, kParamRoughness);
  shading.metal = Slider(in_data, t, kParamMetal);
  return shading;
}

template <typename Pixel>
EffectLightControls ReadEffectLightControls(CommandContext& context, const ReadTime& t) {
  PF_InData* in_data = context.in_data;
  EffectLightControls controls;
  controls.point_light = ReadPopup(in_data, kParamLightType, t.what_time, t.time_step,
                                   t.time_scale) == kLightTypePoint;
  controls.height = Slider(in_data, t, kParamLightHeight);
  controls.direction = Slider(in_data, t, kParamLightDirection);
  // Read for distant lights too, though they have no position.
  const PointValue lamp =
      ReadPoint(in_data, kParamLightPosition, t.what_time, t.time_step, t.time_scale);
  controls.position_x = lamp.x;
  controls.position_y = lamp.y;
  controls.intensity = Slider(in_data, t, kParamLightIntensity);
  const Pixel color =
      ReadColorAt<Pixel>(context, kParamLightColor, t.what_time, t.time_step, t.time_scale);
  // Channels stay in Pixel's own range, so they only make sense together with channel_max.
  controls.red = color.red;
  controls.green = color.green;
  controls.blue = color.blue;
  controls.channel_max = PixelTraits<Pixel>::kChannelMax;
  return controls;
}

// The template body is visible only here, so another depth needs its own instantiation to link.
template EffectLightControls ReadEffectLightControls<PF_Pixel8>(CommandContext&, const ReadTime&);
template EffectLightControls ReadEffectLightControls<PF_Pixel16>(CommandContext&, const ReadTime&);
template EffectLightControls ReadEffectLightControls<PF_PixelFloat>(CommandContext&,
                                                                    const ReadTime&);
