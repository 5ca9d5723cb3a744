// The lighting model of one rendered frame: up to 19 stored lights (parallel, point, spot), a
// summed ambient light and the material of the rippled surface. Filled once before the pixel
// iteration, then only read: Shade may run on any number of threads at once. Positions are in
// shading space (see light_description.h); the viewer looks straight down the z axis.
#pragma once

#include <array>
#include <cstdint>

#include "core/host_maths.h"
#include "core/light_description.h"
#include "light/fixed_normal.h"

// One stored light, with the per-light colour products worked out once so that shading a
// pixel costs only dot products, a square root and a power.
struct LightSource {
  LightType type = LightType::kParallel;
  // The rig's diffuse factor times the light colour, negative channels included.
  ColorRgb diffuse_color;
  // The rig's specular factor times the light colour raised to at least 0: a negative light
  // gives no highlight.
  ColorRgb specular_color;
  Vector3 direction;
  // Origin offset already added.
  Vector3 position;
  double cone_cos_outer = 0.0;
  double cone_cos_inner = 0.0;
};

// Consecutive slots [first, end) holding lights of one type. The runs, in slot order, are the
// plan every pixel's shading follows: the type is looked at once a run, not once a light, and
// the terms are still added light by light in slot order.
struct LightRun {
  LightType type = LightType::kParallel;
  std::uint16_t first = 0;
  std::uint16_t end = 0;
};

class LightRig {
 public:
  static constexpr std::uint16_t kMaxLights = FixedNormal::kMaxLights;

  // Material factors are fractions (a percentage times 0.01). Square roots and powers are the
  // host's, from maths. An exponent of 0.5 or less is raised to 0.5.
  LightRig(const HostMaths& maths, double ambient, double diffuse, double specular, double metal,
           double specular_exponent);
  LightRig(const LightRig&) = delete;
  LightRig& operator=(const LightRig&) = delete;

  // Added to the x and y of every light stored from now on; set it before the first AddLight.
  void SetOriginOffset(double x, double y);
  // Adds ambient times the colour to the ambient sum; takes no slot.
  void AddAmbient(const ColorArgb& color);
  // True when the light was stored or dropped as black (all three channels exactly 0), false
  // when all slots are taken. Every call counts in lights_offered.
  bool AddLight(const LightDescription& description);

  // The lit colour of a surface point: source is the surface colour (0..1), normal the unit
  // surface normal, (x, y) the point's position in the frame of the stored lights (the surface
  // lies at z = 0). Alpha is copied from source; nothing is clamped. Allocates nothing.
  ColorArgb Shade(const ColorArgb& source, const Vector3& normal, double x, double y) const;

  // Shade in its two steps, for a caller that has the sums by other means: the sums of every
  // light for a surface point, and the lit colour of a source from them.
  ShadeSums Sums(const Vector3& normal, double x, double y) const;
  ColorArgb Lit(const ColorArgb& source, const ShadeSums& sums) const {
    const auto lit = [this](double s, double diffuse_sum, double specular_sum) {
      return s * diffuse_sum + specular_sum * (1.0 + metal_ * (s - 1.0));
    };
    return {source.alpha, lit(source.red, sums.diffuse_sum.red, sums.specular_sum.red),
            lit(source.green, sums.diffuse_sum.green, sums.specular_sum.green),
            lit(source.blue, sums.diffuse_sum.blue, sums.specular_sum.blue)};
  }
  // The parallel lights' terms for one normal, worked out once (taking the host's power where a
  // highlight shows); Sums of them at any point has the bits of Sums of that normal. Make it
  // after the last light is stored.
  FixedNormal ForNormal(const Vector3& normal) const;
  ShadeSums Sums(const FixedNormal& fixed, double x, double y) const;

  double ambient() const { return ambient_; }
  double diffuse() const { return diffuse_; }
  double specular() const { return specular_; }
  double metal() const { return metal_; }
  double specular_exponent() const { return specular_exponent_; }
  std::uint16_t light_count() const { return light_count_; }
  std::uint16_t lights_offered() const { return lights_offered_; }
  // Slot index below light_count().
  const LightSource& light(std::uint16_t index) const { return lights_[index]; }
  const ColorRgb& ambient_sum() const { return ambient_sum_; }
  bool has_ambient() const { return has_ambient_; }
  double origin_offset_x() const { return origin_offset_x_; }
  double origin_offset_y() const { return origin_offset_y_; }

 private:
  // The vector from (x, y, 0) toward the lamp, nearly unit length; zero for a lamp on the
  // point.
  Vector3 TowardLamp(const LightSource& light, double x, double y) const;
  // The diffuse and specular terms of a light seen along `toward`, at strength `weight` (1 but
  // inside a spot cone's feathered edge; multiplying by 1 changes no bit).
  LightTerms TermsOf(const LightSource& light, const Vector3& toward, const Vector3& normal,
                     const Vector3& reflected, double weight) const;
  // Adds every light's terms to sums by the plan; parallel(slot) gives a parallel light's.
  template <typename ParallelTerms>
  void AddLights(ShadeSums& sums, const Vector3& normal, const Vector3& reflected, double x,
                 double y, const ParallelTerms& parallel) const;

  PF_FpLong (*sqrt_)(PF_FpLong);
  PF_FpLong (*pow_)(PF_FpLong, PF_FpLong);
  double ambient_;
  double diffuse_;
  double specular_;
  double metal_;
  double specular_exponent_;
  std::array<LightSource, kMaxLights> lights_{};
  std::uint16_t light_count_ = 0;
  std::array<LightRun, kMaxLights> runs_{};
  std::uint16_t run_count_ = 0;
  std::uint16_t lights_offered_ = 0;
  ColorRgb ambient_sum_;
  bool has_ambient_ = false;
  double origin_offset_x_ = 0.0;
  double origin_offset_y_ = 0.0;
};
