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
  ++light_count_;
  return true;
}

Vector3 LightRig::TowardLamp(const LightSource& light, double x, double y) const {
  const Vector3 d{light.position.x - x, light.position.y - y, light.position.z};
  const double k = 1.0 / (sqrt_(Dot(d, d)) + kLampDistanceBias);
  return {k * d.x, k * d.y, k * d.z};
}

void LightRig::AddTerms(ShadeSums& sums, const LightSource& light, const Vector3& toward,
                        const Vector3& normal, const Vector3& reflected, double weight) const {
  const double c = Dot(toward, normal);
  if (c > 0.0) {
    const double cw = c * weight;
    sums.diffuse_sum.red += cw * light.diffuse_color.red;
    sums.diffuse_sum.green += cw * light.diffuse_color.green;
    sums.diffuse_sum.blue += cw * light.diffuse_color.blue;
  }
  const double s = Dot(toward, reflected);
  // The power is the costliest step of a pixel, so it is taken only where a highlight shows.
  if (s > 0.0) {
    const double pw = pow_(s, specular_exponent_) * weight;
    sums.specular_sum.red += pw * light.specular_color.red;
    sums.specular_sum.green += pw * light.specular_color.green;
    sums.specular_sum.blue += pw * light.specular_color.blue;
  }
}

ColorArgb LightRig::Shade(const ColorArgb& source, const Vector3& normal, double x,
                          double y) const {
  ShadeSums sums{ambient_sum_, {}};
  // The view vector (0, 0, 1) reflected about the normal.
  const Vector3 reflected{2.0 * normal.z * normal.x, 2.0 * normal.z * normal.y,
                          2.0 * normal.z * normal.z - 1.0};
  for (std::uint16_t i = 0; i < light_count_; ++i) {
    const LightSource& light = lights_[i];
    switch (light.type) {
      case LightType::kParallel:
        AddTerms(sums, light, light.direction, normal, reflected, 1.0);
        break;
      case LightType::kPoint:
        AddTerms(sums, light, TowardLamp(light, x, y), normal, reflected, 1.0);
        break;
      case LightType::kSpot: {
        const Vector3 toward = TowardLamp(light, x, y);
        const double f = Dot(light.direction, toward);
        if (f < light.cone_cos_outer) {
          break;
        }
        double weight = 1.0;
        if (f < light.cone_cos_inner) {
          const double t =
              (f - light.cone_cos_outer) / (light.cone_cos_inner - light.cone_cos_outer);
          weight = t <= 0.0 ? 0.0 : t >= 1.0 ? 1.0 : (3.0 - 2.0 * t) * (t * t);
        }
        AddTerms(sums, light, toward, normal, reflected, weight);
        break;
      }
    }
  }
  const auto lit = [this](double s, double diffuse_sum, double specular_sum) {
    return s * diffuse_sum + specular_sum * (1.0 + metal_ * (s - 1.0));
  };
  return {source.alpha, lit(source.red, sums.diffuse_sum.red, sums.specular_sum.red),
          lit(source.green, sums.diffuse_sum.green, sums.specular_sum.green),
          lit(source.blue, sums.diffuse_sum.blue, sums.specular_sum.blue)};
}
