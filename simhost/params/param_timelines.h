// The host's record of an effect instance's controls: the parameter set as the effect declared
// it with add_param during PF_Cmd_PARAMS_SETUP, and for every control a value over host time,
// either constant or keyframed. Between keyframes sliders, angles, points and colours move
// linearly and popups hold; before the first keyframe and after the last the nearest one holds.
// A control flagged PF_ParamFlag_CANNOT_TIME_VARY takes no keyframes. Values outside a control's
// valid range are refused with an error naming the control and the range; so are angles and
// point coordinates that 16.16 fixed point cannot carry (beyond about +-32768), which would
// otherwise reach the effect clamped.
//
// Units: sliders in their display unit, angles in degrees, points in full-resolution layer pixels
// (a point's declared default, a percentage of the layer's size, is turned into pixels when the
// set is declared), colours as float channels. A checkout delivers the definition as the effect
// sees it: 16.16 fixed values, points in host pixels at the render's downsample, colours as
// bytes in u.cd.value. Thread-safe.
#pragma once

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostapi/pf_callbacks.h"
#include "simhost/params/control_value.h"

namespace simhost {

// A value or keyframe the host refuses; what() is the message a user is shown.
class ParamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether the host keeps a value for a control of this type: sliders, angles, popups, colours
// and points do; layers, groups and the rest have none to set or keyframe.
bool HasValue(PF_ParamType type);

class ParamTimelines {
 public:
  // Replaces the set with the declared one (index 0 the input layer) and starts every control at
  // its default.
  void Declare(const std::vector<PF_ParamDef>& declared, A_long layer_width, A_long layer_height);
  bool declared() const;
  // Parameters in the set, input layer included.
  PF_ParamIndex size() const;
  // Throws ParamError for an unknown name or an index outside the set.
  PF_ParamIndex IndexOf(const ParamRef& param) const;
  // The definition as declared (popup names pointing at the host's own copy).
  PF_ParamDef Declaration(const ParamRef& param) const;
  std::vector<std::string> Choices(const ParamRef& param) const;

  // A constant value from now on; keyframes are dropped.
  void SetValue(const ParamRef& param, const ControlValue& value);
  // Keyframes at host times in time_scale, in any order; at least one, no two at the same time.
  void SetKeyframes(const ParamRef& param, const std::vector<Keyframe>& keyframes,
                    A_u_long time_scale);
  // A constant value taken from a definition's value fields as a checkout at full resolution
  // delivers them, unchecked: for tests that build a definition by hand.
  void SetFromDefinition(PF_ParamIndex index, const PF_ParamDef& def);
  // Back to the declared default, constant.
  void Reset(const ParamRef& param);
  bool Animated(const ParamRef& param) const;

  // The value at a host time, in the units it is set in (choices as numbers).
  ControlValue ValueAt(const ParamRef& param, A_long time, A_u_long time_scale) const;
  // A colour control's float colour at a host time.
  PF_PixelFloat FloatColorAt(const ParamRef& param, A_long time, A_u_long time_scale) const;
  // Fills def as checkout_param delivers it; points scaled by the downsample factors.
  void Checkout(PF_ParamIndex index, A_long time, A_u_long time_scale,
                PF_RationalScale downsample_x, PF_RationalScale downsample_y,
                PF_ParamDef* def) const;

 private:
  // Up to four numbers: a slider, angle or choice in [0]; a point's x and y; a colour's alpha,
  // red, green and blue.
  struct Sample {
    double v[4] = {0, 0, 0, 0};
  };
  struct Key {
    double seconds;
    Sample sample;
  };
  struct Control {
    PF_ParamDef def;
    std::string choices;  // owned copy of a popup's names, '|'-separated
    Sample dephault;
    Sample constant;
    std::vector<Key> keys;
  };

  const Control& Find(const ParamRef& param) const;
  PF_ParamIndex FindIndex(const ParamRef& param) const;
  Sample Accept(const Control& control, const ControlValue& value) const;
  Sample At(const Control& control, double seconds) const;
  ControlValue ToValue(const Control& control, const Sample& sample) const;

  mutable std::mutex mutex_;
  std::vector<Control> controls_;
};

}  // namespace simhost
