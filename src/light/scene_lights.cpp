#include "light/scene_lights.h"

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
  // origin row is the lamp's true composition position whatever the scale.
  const Vector3 axis{-m[2][0], -m[2][1], m[2][2]};
  const double length = maths.sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  d.direction = {axis.x / length, axis.y / length, axis.z / length};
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
