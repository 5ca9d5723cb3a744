// What a user sets a control to, in the units a user thinks in: sliders and angles in their
// display unit (degrees for angles), popups as their 1-based choice or the choice's text, colours
// as float channels (which may lie outside 0..1), points in full-resolution layer pixels. And how
// a control is named: by its index in the parameter list or by the name the effect declared.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "hostapi/pf_basic.h"
#include "hostapi/pf_world.h"

namespace simhost {

// Full-resolution layer pixels, x to the right, y downward.
struct LayerPoint {
  double x = 0;
  double y = 0;
};

// A popup choice given by its text.
struct ChoiceName {
  std::string text;
};

class ControlValue {
 public:
  enum class Kind { kNumber, kPoint, kColor, kChoiceName };

  ControlValue(double number) : kind_(Kind::kNumber), number_(number) {}
  ControlValue(int number) : kind_(Kind::kNumber), number_(static_cast<double>(number)) {}
  ControlValue(LayerPoint point) : kind_(Kind::kPoint), point_(point) {}
  ControlValue(PF_PixelFloat color) : kind_(Kind::kColor), color_(color) {}
  ControlValue(ChoiceName choice) : kind_(Kind::kChoiceName), choice_(std::move(choice.text)) {}

  Kind kind() const { return kind_; }
  // Each is null unless the value is of that kind.
  const double* number() const { return kind_ == Kind::kNumber ? &number_ : nullptr; }
  const LayerPoint* point() const { return kind_ == Kind::kPoint ? &point_ : nullptr; }
  const PF_PixelFloat* color() const { return kind_ == Kind::kColor ? &color_ : nullptr; }
  const std::string* choice() const { return kind_ == Kind::kChoiceName ? &choice_ : nullptr; }

 private:
  Kind kind_;
  double number_ = 0;
  LayerPoint point_{};
  PF_PixelFloat color_{};
  std::string choice_;
};

// A colour from its channels in the usual reading order; alpha defaults to opaque.
inline PF_PixelFloat Rgba(float red, float green, float blue, float alpha = 1.0f) {
  return {alpha, red, green, blue};
}

class ParamRef {
 public:
  ParamRef(PF_ParamIndex index) : index_(index) {}
  ParamRef(const char* name) : by_name_(true), name_(name) {}
  ParamRef(std::string name) : by_name_(true), name_(std::move(name)) {}
  ParamRef(std::string_view name) : by_name_(true), name_(name) {}

  bool by_name() const { return by_name_; }
  PF_ParamIndex index() const { return index_; }
  const std::string& name() const { return name_; }

 private:
  bool by_name_ = false;
  PF_ParamIndex index_ = -1;
  std::string name_;
};

// A keyframe at a host time, counted in the time scale given with the keyframes.
struct Keyframe {
  A_long time = 0;
  ControlValue value;
};

}  // namespace simhost
