/*
 * Stores lights with the material factors already multiplied in, and computes the shading steps
 * kept out of line: point and spot lights, and the reusable terms of one normal. AddLight fills
 * the slots and the run list together, and shading walks both in slot order, so floating-point
 * sums round alike on each path. Ambient light takes no slot but seeds the diffuse sum. The adding
 * methods take no lock, so they must finish before threads start shading.
 */
#include "light/light_rig.h"

#include <algorithm>

namespace {

// The smallest exponent the rig accepts.
constexpr double kMinSpecularExponent = 0.5;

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
  // Tested before the black check, so a full rig returns false even for a black light.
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
  // The argument order matters for NaN: std::max returns its first argument when the comparison
  // fails, so a NaN channel stays NaN here.
  light.specular_color = {specular_ * std::max(color.red, 0.0),
                          specular_ * std::max(color.green, 0.0),
                          specular_ * std::max(color.blue, 0.0)};
  // Point, point, spot, point gives the runs [0,2), [2,3), [3,4). A run holds at least one light,
  // so runs_ cannot overflow before lights_.
  if (run_count_ > 0 && runs_[run_count_ - 1].type == light.type) {
    ++runs_[run_count_ - 1].end;
  } else {
    runs_[run_count_++] = {light.type, light_count_, static_cast<std::uint16_t>(light_count_ + 1)};
  }
  ++light_count_;
  return true;
}

void LightRig::AddLamps(ShadeSums& sums, const LightRun& run, const Vector3& normal,
                        const Vector3& reflected, double x, double y) const {
  using light_rig_detail::AddTerms;
  // Any other type is treated as a spot below, so parallel runs must not be passed in.
  if (run.type == LightType::kPoint) {
    for (std::uint16_t i = run.first; i < run.end; ++i) {
      const LightSource& light = lights_[i];
      AddTerms(sums, TermsOf(light, TowardLamp(light, x, y), normal, reflected, 1.0));
    }
    return;
  }
  for (std::uint16_t i = run.first; i < run.end; ++i) {
    const LightSource& light = lights_[i];
    const Vector3 toward = TowardLamp(light, x, y);
    const double f = light_rig_detail::Dot(light.direction, toward);
    if (f < light.cone_cos_outer) {
      continue;
    }
    double weight = 1.0;
    if (f < light.cone_cos_inner) {
      // Here outer <= f < inner, so the divisor is positive. With outer 0.5, inner 0.9 and f 0.6,
      // t is 0.25 and the weight 0.15625.
      const double t = (f - light.cone_cos_outer) / (light.cone_cos_inner - light.cone_cos_outer);
      weight = t <= 0.0 ? 0.0 : t >= 1.0 ? 1.0 : (3.0 - 2.0 * t) * (t * t);
    }
    AddTerms(sums, TermsOf(light, toward, normal, reflected, weight));
  }
}

FixedNormal LightRig::ForNormal(const Vector3& normal) const {
  FixedNormal fixed;
  fixed.normal = normal;
  fixed.reflected = light_rig_detail::Reflected(normal);
  // Stays true for a rig without lights, whose sums are then the ambient light alone.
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
      light_rig_detail::AddTerms(fixed.sums, fixed.parallel_terms[i]);
    }
  }
  return fixed;
}
