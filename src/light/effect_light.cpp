#include "light/effect_light.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

}  // namespace

std::unique_ptr<LightRig> MakeLightRig(const ShadingControls& shading, const HostMaths& maths,
                                       double origin_offset_x, double origin_offset_y) {
  auto rig = std::make_unique<LightRig>(maths, shading.ambient * 0.01, shading.diffuse * 0.01,
                                        shading.specular * 0.01, shading.metal * 0.01,
                                        1.0 / shading.roughness);
  rig->SetOriginOffset(origin_offset_x, origin_offset_y);
  return rig;
}

void AddEffectLight(LightRig& rig, const EffectLightControls& controls, const LayerFrame& frame,
                    const HostMaths& maths) {
  rig.AddAmbient({1.0, 1.0, 1.0, 1.0});

  LightDescription d;
  d.type = controls.point_light ? LightType::kPoint : LightType::kParallel;
  const double h = controls.height * 0.01;
  // 0 degrees puts the light toward the top of the layer, 90 toward its right.
  const double a = (180.0 - controls.direction) * kRadiansPerDegree;
  const double level = 1.0 - std::fabs(h);
  const Vector3 toward{maths.sin(a) * level, maths.cos(a) * level, h};
  const double length = maths.sqrt(toward.x * toward.x + toward.y * toward.y + toward.z * toward.z);
  d.direction = {toward.x / length, toward.y / length, toward.z / length};

  // The height lifts the lamp by half the layer's extent at 100 percent.
  d.position = {controls.position_x * frame.inverse_scale_x,
                controls.position_y * frame.inverse_scale_y,
                (frame.extent_width + frame.extent_height) * 0.5 * h};

  // One factor takes a channel of the depth to 0..1 and applies the intensity fraction.
  const double factor = controls.intensity * 0.01 / controls.channel_max;
  d.color = {1.0, controls.red * factor, controls.green * factor, controls.blue * factor};
  rig.AddLight(d);
}
