// The plain values a caller hands to the light rig: vectors and colours in shading space (the
// render's full-resolution layer space: x right, y down, z toward the viewer, one unit per
// full-resolution square pixel) and the description of one light to store.
#pragma once

#include <cstdint>

struct Vector3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// Channels in the host's order. Nominally 0..1 but never clamped by the lighting code: a light
// of negative intensity has negative channels, a bright one channels above 1.
struct ColorArgb {
  double alpha = 0.0;
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
};

enum class LightType : std::int16_t { kParallel = 1, kPoint = 2, kSpot = 3 };

struct LightDescription {
  LightType type = LightType::kParallel;
  // Already multiplied by the light's intensity fraction; alpha is ignored.
  ColorArgb color;
  // Unit vector from the surface toward the light; for a spot light the cone's axis reversed.
  // Point lights ignore it.
  Vector3 direction;
  // The lamp, before the rig's origin offset. Parallel lights ignore it.
  Vector3 position;
  // Spot lights only: the cosine of the cone's half-angle, and the cosine of the half-angle at
  // which the feathered edge reaches full strength (the larger of the two).
  double cone_cos_outer = 0.0;
  double cone_cos_inner = 0.0;
};
