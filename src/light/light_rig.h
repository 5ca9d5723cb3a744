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

// What a light's terms are made of: the cosine of the way toward it with the normal, for the
// diffuse term, and with the reflected view, for the highlight.
struct LightCosines {
  double diffuse = 0.0;
  double specular = 0.0;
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

  // True when the rig holds a single light and it is parallel, the effect light's usual kind.
  // Its shading then splits further, so that a caller can take the cosines (plain arithmetic)
  // before other work and the sums (the host's power where a highlight shows) after it; the
  // two steps give the bits of Sums.
  bool lone_parallel() const { return light_count_ == 1 && runs_[0].type == LightType::kParallel; }
  LightCosines LoneParallelCosines(const Vector3& normal) const;
  ShadeSums LoneParallelSums(const LightCosines& cosines) const;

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
  LightTerms TermsOf(const LightSource& light, const LightCosines& cosines, double weight) const;
  // Adds the terms of a run of point or spot lights to sums.
  void AddLamps(ShadeSums& sums, const LightRun& run, const Vector3& normal,
                const Vector3& reflected, double x, double y) const;
  // Adds every light's terms to sums by the plan; parallel(slot) gives a parallel light's.
  // Always compiled into its caller, where the parallel lights' terms become plain arithmetic.
  template <typename ParallelTerms>
  [[gnu::always_inline]] void AddLights(ShadeSums& sums, const Vector3& normal,
                                        const Vector3& reflected, double x, double y,
                                        const ParallelTerms& parallel) const;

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

// The per-pixel steps, defined here so that the per-pixel routine compiles them into itself.
namespace light_rig_detail {

inline double Dot(const Vector3& a, const Vector3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Keeps a lamp that sits on the shaded point finite.
inline constexpr double kLampDistanceBias = 1e-5;

// The view vector (0, 0, 1) reflected about the normal.
inline Vector3 Reflected(const Vector3& normal) {
  return {2.0 * normal.z * normal.x, 2.0 * normal.z * normal.y, 2.0 * normal.z * normal.z - 1.0};
}

// A light's colour scaled by a cosine or a power: the term it adds.
inline ColorRgb Scaled(const ColorRgb& color, double k) {
  return {k * color.red, k * color.green, k * color.blue};
}

inline void Add(ColorRgb& sum, const ColorRgb& term) {
  sum.red += term.red;
  sum.green += term.green;
  sum.blue += term.blue;
}

inline void AddTerms(ShadeSums& sums, const LightTerms& terms) {
  if (terms.has_diffuse) {
    Add(sums.diffuse_sum, terms.diffuse);
  }
  if (terms.has_specular) {
    Add(sums.specular_sum, terms.specular);
  }
}

}  // namespace light_rig_detail

inline Vector3 LightRig::TowardLamp(const LightSource& light, double x, double y) const {
  using light_rig_detail::Dot;
  const Vector3 d{light.position.x - x, light.position.y - y, light.position.z};
  const double k = 1.0 / (sqrt_(Dot(d, d)) + light_rig_detail::kLampDistanceBias);
  return {k * d.x, k * d.y, k * d.z};
}

inline LightTerms LightRig::TermsOf(const LightSource& light, const Vector3& toward,
                                    const Vector3& normal, const Vector3& reflected,
                                    double weight) const {
  using light_rig_detail::Dot;
  return TermsOf(light, {Dot(toward, normal), Dot(toward, reflected)}, weight);
}

inline LightTerms LightRig::TermsOf(const LightSource& light, const LightCosines& cosines,
                                    double weight) const {
  LightTerms terms;
  const double s = cosines.specular;
  // The power is the costliest step of a pixel, so it is taken only where a highlight shows;
  // and first, so that little is kept across its call.
  if (s > 0.0) {
    terms.has_specular = true;
    terms.specular =
        light_rig_detail::Scaled(light.specular_color, pow_(s, specular_exponent_) * weight);
  }
  const double c = cosines.diffuse;
  if (c > 0.0) {
    terms.has_diffuse = true;
    terms.diffuse = light_rig_detail::Scaled(light.diffuse_color, c * weight);
  }
  return terms;
}

template <typename ParallelTerms>
inline void LightRig::AddLights(ShadeSums& sums, const Vector3& normal, const Vector3& reflected,
                                double x, double y, const ParallelTerms& parallel) const {
  // One parallel light, the effect light's usual kind, on its own.
  if (lone_parallel()) {
    light_rig_detail::AddTerms(sums, parallel(0));
    return;
  }
  for (std::uint16_t r = 0; r < run_count_; ++r) {
    const LightRun& run = runs_[r];
    if (run.type == LightType::kParallel) {
      for (std::uint16_t i = run.first; i < run.end; ++i) {
        light_rig_detail::AddTerms(sums, parallel(i));
      }
    } else {
      AddLamps(sums, run, normal, reflected, x, y);
    }
  }
}

inline ShadeSums LightRig::Sums(const Vector3& normal, double x, double y) const {
  ShadeSums sums{ambient_sum_, {}};
  const Vector3 reflected = light_rig_detail::Reflected(normal);
  AddLights(sums, normal, reflected, x, y, [&](std::uint16_t i) {
    const LightSource& light = lights_[i];
    return TermsOf(light, light.direction, normal, reflected, 1.0);
  });
  return sums;
}

inline ShadeSums LightRig::Sums(const FixedNormal& fixed, double x, double y) const {
  if (fixed.complete) {
    return fixed.sums;
  }
  ShadeSums sums{ambient_sum_, {}};
  AddLights(sums, fixed.normal, fixed.reflected, x, y,
            [&fixed](std::uint16_t i) -> const LightTerms& { return fixed.parallel_terms[i]; });
  return sums;
}

inline ColorArgb LightRig::Shade(const ColorArgb& source, const Vector3& normal, double x,
                                 double y) const {
  return Lit(source, Sums(normal, x, y));
}

inline LightCosines LightRig::LoneParallelCosines(const Vector3& normal) const {
  using light_rig_detail::Dot;
  const Vector3& toward = lights_[0].direction;
  return {Dot(toward, normal), Dot(toward, light_rig_detail::Reflected(normal))};
}

// AddTerms of TermsOf at weight 1 (a product with 1 changes no bit), each term added as it is
// made: the highlight first, so that only the diffuse cosine is kept across the power's call.
inline ShadeSums LightRig::LoneParallelSums(const LightCosines& cosines) const {
  using light_rig_detail::Add;
  using light_rig_detail::Scaled;
  const LightSource& light = lights_[0];
  ColorRgb specular;
  if (cosines.specular > 0.0) {
    Add(specular, Scaled(light.specular_color, pow_(cosines.specular, specular_exponent_)));
  }
  ColorRgb diffuse = ambient_sum_;
  if (cosines.diffuse > 0.0) {
    Add(diffuse, Scaled(light.diffuse_color, cosines.diffuse));
  }
  return {diffuse, specular};
}
