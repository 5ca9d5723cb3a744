// The shading of one surface normal worked out once, for every pixel whose normal has exactly
// those bits: what each parallel light adds to the sums does not depend on where the pixel lies,
// so its products (and its power, the costliest step) are taken once and only added per pixel,
// in slot order as ever. When every light is parallel the whole sums are known. Made by
// LightRig::ForNormal; plain values, read by any number of threads.
#pragma once

#include <array>
#include <cstdint>

#include "core/light_description.h"

struct ColorRgb {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
};

// The accumulator of one pixel's shading; lives on that pixel's stack.
struct ShadeSums {
  ColorRgb diffuse_sum;
  ColorRgb specular_sum;
};

// What one light adds to the sums: each part only where it shows (a light behind the surface
// adds no diffuse term, a highlight facing away none), the products as they are added.
struct LightTerms {
  bool has_diffuse = false;
  bool has_specular = false;
  ColorRgb diffuse;
  ColorRgb specular;
};

struct FixedNormal {
  static constexpr std::uint16_t kMaxLights = 19;

  Vector3 normal;
  // The view vector (0, 0, 1) reflected about the normal.
  Vector3 reflected;
  // By slot; only the parallel lights' entries are filled.
  std::array<LightTerms, kMaxLights> parallel_terms{};
  // Every stored light is parallel: sums is the whole of a pixel's shading sums.
  bool complete = false;
  ShadeSums sums;
};
