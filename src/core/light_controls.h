// What the lighting stage is built from, as plain values read from the host: the "Shading"
// controls, the "Light" controls of the effect's own light, and one light layer of the
// composition. Control values are in their display units (percent, degrees); the reading layer
// fills these and the light stage turns them into the rig.
#pragma once

#include "core/light_description.h"
#include "hostapi/aegp_suites.h"

struct ShadingControls {
  double ambient = 0.0;
  double diffuse = 0.0;
  double specular = 0.0;
  double roughness = 0.0;
  double metal = 0.0;
};

struct EffectLightControls {
  bool point_light = false;
  double height = 0.0;
  double direction = 0.0;
  // The lamp in host pixels of the render.
  double position_x = 0.0;
  double position_y = 0.0;
  double intensity = 0.0;
  // "Light Color" at the render's depth, each channel as the depth holds it (0..255, 0..32768,
  // or float), and the channel value of full intensity at that depth.
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  double channel_max = 1.0;
};

// The kinds of light layer the composition may hold.
enum class SceneLightType { kParallel, kSpot, kPoint, kAmbient };

// A light layer's values at the composition time, as the host's streams give them.
struct SceneLight {
  SceneLightType type = SceneLightType::kParallel;
  A_Matrix4 transform{};
  // Stream colour times intensity; alpha 1.
  ColorArgb color;
  double cone_angle = 0.0;
  double cone_feather = 0.0;
};
