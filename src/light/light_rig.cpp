#include "light/light_rig.h"

#include <algorithm>

namespace {

double Dot(const Vector3& a, const Vector3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The smallest exponent the rig accepts.
constexpr double kMinSpecularExponent = 0.5;

// Keeps a lamp that sits on the shaded point finite.
constexpr double kLampDistanceBias = 1e-5;

// The view vector (0, 0, 1) reflected about the normal.
Vector3 Reflected(const Vector3& normal) {
  return {2.0 * normal.z * normal.x, 2.0 * normal.z * normal.y, 2.0 * normal.z * normal.z - 1.0};
}

void AddTerms(ShadeSums& sums, const LightTerms& terms) {
  if (terms.has_diffuse) {
    sums.diffuse_sum.red += terms.diffuse.red;
    sums.diffuse_sum.green += terms.diffuse.green;
    sums.diffuse_sum.blue += terms.diffuse.blue;
  }
  if (terms.has_specular) {
    sums.specular_sum.red += terms.specular.red;
    sums.specular_sum.green += terms.specular.green;
    sums.specular_sum.blue += terms.specular.blue;
  }
}

}  // namespace

LightRig::LightRig(const HostMaths& maths, double ambient, double diffuse, double specular,
                   double metal, double specular_exponent)
    : sqrt_(maths.sqrt),
      pow_(maths.pow),
      ambient_(ambient),
      diffuse_(diffuse),
      specular_(specular),
      metal_(metal),
      specular_exponent_(specular_exponent <= kMinSpecularExponent ? kMinSpecularExponent
                                                                   : specular_exponent) {}

void LightRig::SetOriginOffset(double x, double y) {
  origin_offset_x_ = x;
  origin_offset_y_ = y;
}

void LightRig::AddAmbient(const ColorArgb& color) {
  ambient_sum_.red += ambient_ * color.red;
  ambient_sum_.green += ambient_ * color.green;
  ambient_sum_.blue += ambient_ * color.blue;
  has_ambient_ = true;
}

bool LightRig::AddLight(const LightDescription& description) {
  ++lights_offered_;
  if (light_count_ >= kMaxLights) {
    return false;
  }
  const ColorArgb& color = description.color;
  // A NaN channel compares unequal to 0, so such a light is kept.
  if (color.red == 0.0 && color.green == 0.0 && color.blue == 0.0) {
    return true;
  }
  LightSource& light = lights_[light_count_];
  light.type = description.type;
  light.direction = description.direction;
  light.position = {description.position.x + origin_offset_x_,
                    description.position.y + origin_offset_y_, description.position.z};
  light.cone_cos_outer = description.cone_cos_outer;
  light.cone_cos_inner = description.cone_cos_inner;
  light.diffuse_color = {diffuse_ * color.red, diffuse_ * color.green, diffuse_ * color.blue};
  light.specular_color = {specular_ * std::max(color.red, 0.0),
                          specular_ * std::max(color.green, 0.0),
                          specular_ * std::max(color.blue, 0.0)};
  if (run_count_ > 0 && runs_[run_count_ - 1].type == light.type) {
    ++runs_[run_count_ - 1].end;
  } else {
    runs_[run_count_++] = {light.type, light_count_, static_cast<std::uint16_t>(light_count_ + 1)};
  }
  ++light_count_;
  return true;
}

Vector3 LightRig::TowardLamp(const LightSource& light, double x, double y) const {
  const Vector3 d{light.position.x - x, light.position.y - y, light.position.z};
  const double k = 1.0 / (sqrt_(Dot(d, d)) + kLampDistanceBias);
  return {k * d.x, k * d.y, k * d.z};
}

LightTerms LightRig::TermsOf(const LightSource& light, const Vector3& toward, const Vector3& normal,
                             const Vector3& reflected, double weight) const {
  LightTerms terms;
  const double c = Dot(toward, normal);
  if (c > 0.0) {
    const double cw = c * weight;
    terms.has_diffuse = true;
    terms.diffuse = {cw * light.diffuse_color.red, cw * light.diffuse_color.green,
                     cw * light.diffuse_color.blue};
  }
  const double s = Dot(toward, reflected);
  // The power is the costliest step of a pixel, so it is taken only where a highlight shows.
  if (s > 0.0) {
    const double pw = pow_(s, specular_exponent_) * weight;
    terms.has_specular = true;
    terms.specular = {pw * light.specular_color.red, pw * light.specular_color.green,
                      pw * light.specular_color.blue};
  }
  return terms;
}

template <typename ParallelTerms>
void LightRig::AddLights(ShadeSums& sums, const Vector3& normal, const Vector3& reflected, double x,
                         double y, const ParallelTerms& parallel) const {
  for (std::uint16_t r = 0; r < run_count_; ++r) {
    const LightRun& run = runs_[r];
    switch (run.type) {
      case LightType::kParallel:
        for (std::uint16_t i = run.first; i < run.end; ++i) {
          AddTerms(sums, parallel(i));
        }
        break;
      case LightType::kPoint:
        for (std::uint16_t i = run.first; i < run.end; ++i) {
          const LightSource& light = lights_[i];
          AddTerms(sums, TermsOf(light, TowardLamp(light, x, y), normal, reflected, 1.0));
        }
        break;
      case LightType::kSpot:
        for (std::uint16_t i = run.first; i < run.end; ++i) {
          const LightSource& light = lights_[i];
          const Vector3 toward = TowardLamp(light, x, y);
          const double f = Dot(light.direction, toward);
          if (f < light.cone_cos_outer) {
            continue;
          }
          double weight = 1.0;
          if (f < light.cone_cos_inner) {
            const double t =
                (f - light.cone_cos_outer) / (light.cone_cos_inner - light.cone_cos_outer);
            weight = t <= 0.0 ? 0.0 : t >= 1.0 ? 1.0 : (3.0 - 2.0 * t) * (t * t);
          }
          AddTerms(sums, TermsOf(light, toward, normal, reflected, weight));
        }
        break;
    }
  }
}

ShadeSums LightRig::Sums(const Vector3& normal, double x, double y) const {
  ShadeSums sums{ambient_sum_, {}};
  const Vector3 reflected = Reflected(normal);
  AddLights(sums, normal, reflected, x, y, [&](std::uint16_t i) {
    const LightSource& light = lights_[i];
    return TermsOf(light, light.direction, normal, reflected, 1.0);
  });
  return sums;
}

FixedNormal LightRig::ForNormal(const Vector3& normal) const {
  FixedNormal fixed;
  fixed.normal = normal;
  fixed.reflected = Reflected(normal);
  fixed.complete = true;
  for (std::uint16_t i = 0; i < light_count_; ++i) {
    const LightSource& light = lights_[i];
    if (light.type == LightType::kParallel) {
      fixed.parallel_terms[i] = TermsOf(light, light.direction, normal, fixed.reflected, 1.0);
    } else {
      fixed.complete = false;
    }
  }
  if (fixed.complete) {
    fixed.sums = {ambient_sum_, {}};
    for (std::uint16_t i = 0; i < light_count_; ++i) {
      AddTerms(fixed.sums, fixed.parallel_terms[i]);
    }
  }
  return fixed;
}

ShadeSums LightRig::Sums(const FixedNormal& fixed, double x, double y) const {
  if (fixed.complete) {
    return fixed.sums;
  }
  ShadeSums sums{ambient_sum_, {}};
  AddLights(sums, fixed.normal, fixed.reflected, x, y,
            [&fixed](std::uint16_t i) -> const LightTerms& { return fixed.parallel_terms[i]; });
  return sums;
}

ColorArgb LightRig::Shade(const ColorArgb& source, const Vector3& normal, double x,
                          double y) const {
  return Lit(source, Sums(normal, x, y));
}
