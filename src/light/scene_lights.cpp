#include "light/scene_lights.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

}  // namespace

void AddSceneLight(LightRig& rig, const SceneLight& light, const HostMaths& maths) {
  if (light.type == SceneLightType::kAmbient) {
    rig.AddAmbient(light.color);
    return;
  }
  const auto& m = light.transform.mat;
  LightDescription d;
  d.color = light.color;
  // The light's z axis is the way it shines; reversed it points toward the lamp, and its z
  // turns from the composition's away-from-viewer sense to shading space's toward-viewer
  // sense. A scaled parent lengthens the axis, so it is brought back to unit length; the
  // origin row is the lamp's true composition position whatever the scale. A parent scaled to
  // 0 (or an axis too long to measure) leaves no length to divide by: the axis stays as the
  // host gave it, where 0 / 0 would make a NaN that lets every pixel into a spot's cone.
  const Vector3 axis{-m[2][0], -m[2][1], m[2][2]};
  const double length = maths.sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  d.direction = length > 0.0 && std::isfinite(length)
                    ? Vector3{axis.x / length, axis.y / length, axis.z / length}
                    : axis;
  d.position = {m[3][0], m[3][1], -m[3][2]};
  switch (light.type) {
    case SceneLightType::kParallel:
      d.type = LightType::kParallel;
      break;
    case SceneLightType::kPoint:
      d.type = LightType::kPoint;
      break;
    default: {
      d.type = LightType::kSpot;
      const double half_angle = light.cone_angle * 0.5 * kRadiansPerDegree;
      // A feather under 1 percent counts as 1 percent, keeping the edge's two cosines apart.
      const double feather = (light.cone_feather < 1.0 ? 1.0 : light.cone_feather) * 0.01;
      d.cone_cos_inner = maths.cos((1.0 - feather) * half_angle);
      d.cone_cos_outer = maths.cos(half_angle);
      break;
    }
  }
  rig.AddLight(d);
}
