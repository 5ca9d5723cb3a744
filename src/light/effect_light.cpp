#include "light/effect_light.h"

#include <cmath>
#include <numbers>

#include "core/pixel_traits.h"
#include "host/command_context.h"
#include "light/scene_lights.h"
#include "params/param_index.h"
#include "params/param_readers.h"

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// The render's time, at which every control is read.
struct ReadTime {
  A_long what_time;
  A_long time_step;
  A_u_long time_scale;
};

double Slider(const CommandContext& context, const ReadTime& t, PF_ParamIndex index) {
  return ReadSlider(context.in_data, index, t.what_time, t.time_step, t.time_scale);
}

template <typename Pixel>
Pixel ReadLightColor(CommandContext& context, const ReadTime& t);

template <>
PF_Pixel8 ReadLightColor<PF_Pixel8>(CommandContext& context, const ReadTime& t) {
  return ReadColor8(context.in_data, kParamLightColor, t.what_time, t.time_step, t.time_scale);
}

template <>
PF_Pixel16 ReadLightColor<PF_Pixel16>(CommandContext& context, const ReadTime& t) {
  return ReadColor16(context, kParamLightColor, t.what_time, t.time_step, t.time_scale);
}

template <>
PF_PixelFloat ReadLightColor<PF_PixelFloat>(CommandContext& context, const ReadTime& t) {
  return ReadColorFloat(context, kParamLightColor, t.what_time, t.time_step, t.time_scale);
}

// The factor that takes a channel of the depth to 0..1 and applies the intensity fraction in
// one multiplication.
template <typename Pixel>
double ChannelFactor(double intensity_fraction) {
  if constexpr (PixelTraits<Pixel>::kBounded) {
    return intensity_fraction / static_cast<double>(PixelTraits<Pixel>::kMax);
  } else {
    return intensity_fraction;
  }
}

struct LayerFrame {
  double inverse_scale_x;
  double inverse_scale_y;
  double extent_width;
  double extent_height;
};

template <typename Pixel>
void AddEffectLight(CommandContext& context, const ReadTime& t, const LayerFrame& frame,
                    LightRig& rig) {
  rig.AddAmbient({1.0, 1.0, 1.0, 1.0});
  const PF_ANSICallbacks& ansi = context.in_data->utils->ansi;
  PF_InData* in_data = context.in_data;

  LightDescription d;
  d.type =
      ReadPopup(in_data, kParamLightType, t.what_time, t.time_step, t.time_scale) == kLightTypePoint
          ? LightType::kPoint
          : LightType::kParallel;
  const double h = Slider(context, t, kParamLightHeight) * 0.01;
  // 0 degrees puts the light toward the top of the layer, 90 toward its right.
  const double a = (180.0 - Slider(context, t, kParamLightDirection)) * kRadiansPerDegree;
  const double level = 1.0 - std::fabs(h);
  const Vector3 toward{ansi.sin(a) * level, ansi.cos(a) * level, h};
  const double length = ansi.sqrt(toward.x * toward.x + toward.y * toward.y + toward.z * toward.z);
  d.direction = {toward.x / length, toward.y / length, toward.z / length};

  const PointValue lamp =
      ReadPoint(in_data, kParamLightPosition, t.what_time, t.time_step, t.time_scale);
  // The height lifts the lamp by half the layer's extent at 100 percent.
  d.position = {lamp.x * frame.inverse_scale_x, lamp.y * frame.inverse_scale_y,
                (frame.extent_width + frame.extent_height) * 0.5 * h};

  const double factor = ChannelFactor<Pixel>(Slider(context, t, kParamLightIntensity) * 0.01);
  const Pixel color = ReadLightColor<Pixel>(context, t);
  d.color = {1.0, color.red * factor, color.green * factor, color.blue * factor};
  // A black light is dropped by the rig, leaving the ambient light alone.
  rig.AddLight(d);
}

}  // namespace

template <typename Pixel>
std::unique_ptr<LightRig> BuildLightRig(CommandContext& context, double inverse_scale_x,
                                        double inverse_scale_y, double extent_width,
                                        double extent_height, double origin_offset_x,
                                        double origin_offset_y) {
  PF_InData* in_data = context.in_data;
  const ReadTime t{in_data->current_time, in_data->time_step, in_data->time_scale};
  const double ambient = Slider(context, t, kParamAmbient) * 0.01;
  const double diffuse = Slider(context, t, kParamDiffuse) * 0.01;
  const double specular = Slider(context, t, kParamSpecular) * 0.01;
  const double exponent = 1.0 / Slider(context, t, kParamRoughness);
  const double metal = Slider(context, t, kParamMetal) * 0.01;

  auto rig = std::make_unique<LightRig>(in_data, ambient, diffuse, specular, metal, exponent);
  rig->SetOriginOffset(origin_offset_x, origin_offset_y);

  const LayerFrame frame{inverse_scale_x, inverse_scale_y, extent_width, extent_height};
  if (ReadPopup(in_data, kParamUsing, t.what_time, t.time_step, t.time_scale) ==
      kUsingEffectLight) {
    AddEffectLight<Pixel>(context, t, frame, *rig);
    return rig;
  }
  // Lights the composition offered before it failed stay, beside the effect light.
  if (!GatherSceneLights(context, *rig, A_Time{in_data->current_time, in_data->time_scale})) {
    AddEffectLight<Pixel>(context, t, frame, *rig);
  }
  return rig;
}

template std::unique_ptr<LightRig> BuildLightRig<PF_Pixel8>(CommandContext&, double, double, double,
                                                            double, double, double);
template std::unique_ptr<LightRig> BuildLightRig<PF_Pixel16>(CommandContext&, double, double,
                                                             double, double, double, double);
template std::unique_ptr<LightRig> BuildLightRig<PF_PixelFloat>(CommandContext&, double, double,
                                                                double, double, double, double);
