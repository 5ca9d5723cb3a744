/*
 * Turns the effect's declared parameters into the list of frei0r controls and converts numbers
 * between frei0r's scale and the host's. MakeControls walks the declarations once and hands each
 * one that takes a value to the builder for its type. It then fills in the name, host index and
 * group, which those builders leave unset, and appends the module's own controls. The conversions
 * share no state: they work from the range and limits a builder stored in the control.
 */
#include "frei0r/controls.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace plinket_frei0r {

namespace {

// The largest magnitude a 16.16 angle carries, in whole degrees.
constexpr double kAngleLimit = 32767;
// Beyond this many pixels the host's 16.16 point would overflow.
constexpr double kPointLimit = 32000;

// A 16.16 number counts in steps of 1/65536, so 98304 becomes 1.5.
double FromFixed(PF_Fixed value) {
  return value / 65536.0;
}

// Six significant digits without trailing zeros, so 0.3 reads "0.3" and 100 reads "100" in the
// explanations.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// Splits at each '|'. The list starts with one empty entry, so null or empty names give one empty
// choice, not none, and "A|B" gives two.
std::vector<std::string> SplitChoices(const char* names) {
  std::vector<std::string> choices(1);
  for (const char* c = names; c != nullptr && *c != '\0'; ++c) {
    if (*c == '|') {
      choices.emplace_back();
    } else {
      choices.back() += *c;
    }
  }
  return choices;
}

Control Slider(const PF_ParamDef& def) {
  Control c;
  c.kind = ControlKind::kSlider;
  c.at_zero = FromFixed(def.u.fd.slider_min);
  c.at_one = FromFixed(def.u.fd.slider_max);
  c.lowest = FromFixed(def.u.fd.valid_min);
  c.highest = FromFixed(def.u.fd.valid_max);
  // Frei0rNumber reads at_zero and at_one, so the range has to be set first. On a slider from 0 to
  // 100, a default of 30 is stored as 0.3.
  c.default_number = Frei0rNumber(c, FromFixed(def.u.fd.dephault));
  c.decimals = def.u.fd.precision;
  c.explanation = "0..1 spans " + Number(c.at_zero) + " to " + Number(c.at_one) +
                  "; beyond reaches " + Number(c.lowest) + " to " + Number(c.highest) +
                  " (default " + Number(FromFixed(def.u.fd.dephault)) +
                  "); native: the number itself";
  return c;
}

Control Angle(const PF_ParamDef& def) {
  Control c;
  c.kind = ControlKind::kAngle;
  // Two turns, so both defaults (a whole turn, an eighth back) lie inside 0..1, where hosts such
  // as GStreamer confine a frei0r number.
  c.at_zero = -360;
  c.at_one = 360;
  c.lowest = -kAngleLimit;
  c.highest = kAngleLimit;
  // The declared default is in degrees: -45 becomes (-45 + 360) / 720 = 0.4375.
  c.default_number = Frei0rNumber(c, FromFixed(def.u.ad.dephault));
  c.decimals = 1;
  c.explanation = "0..1 spans -360 to 360 degrees, 0.5 is 0; beyond reaches more turns (default " +
                  Number(FromFixed(def.u.ad.dephault)) + " degrees); native: degrees";
  return c;
}

Control Choice(const PF_ParamDef& def, const std::string& name) {
  const std::vector<std::string> choices = SplitChoices(def.u.pd.names);
  // The exception leaves MakeControls too, so a popup that does not fit yields no list at all
  // rather than one with a control missing.
  if (choices.size() != 2) {
    throw std::runtime_error("the popup \"" + name + "\" has " + std::to_string(choices.size()) +
                             " choices, which a frei0r boolean cannot carry");
  }
  Control c;
  c.type = F0R_PARAM_BOOL;
  c.kind = ControlKind::kChoice;
  c.choices = choices;
  // Popup values count from 1, so 2 is the second choice, which is on.
  c.default_number = def.u.pd.dephault == 2 ? 1.0 : 0.0;
  c.explanation = "off: " + choices[0] + ", on: " + choices[1];
  return c;
}

Control Color(const PF_ParamDef& def) {
  Control c;
  c.type = F0R_PARAM_COLOR;
  c.kind = ControlKind::kColor;
  const PF_Pixel& d = def.u.cd.dephault;
  c.default_color = {static_cast<float>(d.red / 255.0), static_cast<float>(d.green / 255.0),
                     static_cast<float>(d.blue / 255.0)};
  c.explanation = "red, green, blue, 0..1 each";
  return c;
}

Control Point(const PF_ParamDef& def) {
  Control c;
  c.type = F0R_PARAM_POSITION;
  c.kind = ControlKind::kPoint;
  // The declared default is a percentage of the frame, so 50 becomes 0.5.
  c.default_position = {FromFixed(def.u.td.x_dephault) / 100.0,
                        FromFixed(def.u.td.y_dephault) / 100.0};
  c.explanation = "x, y in 0..1 of the frame's width and height";
  return c;
}

Control FrameRate() {
  Control c;
  c.name = "Frame Rate";
  c.kind = ControlKind::kFrameRate;
  c.at_zero = 0;
  c.at_one = 100;
  // The lower limit lies above at_zero: a value of 0 maps to 0 frames per second and is clamped to
  // 1, so the rate cannot reach zero.
  c.lowest = 1;
  c.highest = 1000;
  c.default_number = 0.3;
  c.decimals = 3;
  c.explanation =
      "frames per second / 100, placing the host's times on the frame grid: 0.3 is 30, "
      "0.2997 and 0.23976 the NTSC rates (default 0.3); native: frames per second";
  return c;
}

// One coordinate of a point, for hosts that hand frei0r no positions. Named after the point
// without its last word ("Light Position": "Light X"), since a host such as GStreamer names the
// point's own two values "<point>-x" and "<point>-y".
Control PointAxis(const Control& point, int axis) {
  Control c;
  const std::size_t last_word = point.name.rfind(' ');
  // A name of one word has nothing to drop and is kept whole: "Center" would give "Center X".
  const std::string stem =
      last_word == std::string::npos ? point.name : point.name.substr(0, last_word);
  const std::string letter = axis == 0 ? "X" : "Y";
  c.name = stem + " " + letter;
  c.kind = ControlKind::kPointAxis;
  // Both axes carry their point's host index, so all three controls refer to the same host
  // parameter.
  c.host_index = point.host_index;
  c.group = point.group;
  c.axis = axis;
  c.decimals = 3;
  c.default_number = axis == 0 ? point.default_position.x : point.default_position.y;
  c.explanation = "the " + std::string(axis == 0 ? "x" : "y") + " of " + point.name +
                  ", 0..1 of the frame's " + (axis == 0 ? "width" : "height") + " (default " +
                  Number(c.default_number) +
                  "); a change moves it, for hosts that set no positions";
  return c;
}

Control SceneFile() {
  Control c;
  c.name = "Scene File";
  c.type = F0R_PARAM_STRING;
  c.kind = ControlKind::kSceneFile;
  c.explanation = "a JSON scene file of the composition's lights, used when Using is on";
  return c;
}

Control TimeUnit() {
  Control c;
  c.name = "Time Unit";
  c.type = F0R_PARAM_STRING;
  c.kind = ControlKind::kTimeUnit;
  c.choices = {kTimeUnitAutomatic, kTimeUnitSeconds, kTimeUnitMilliseconds};
  c.default_text = kTimeUnitAutomatic;
  c.explanation =
      "what the host's times count: automatic (milliseconds from ffmpeg's frei0r filter, "
      "seconds from any other host), seconds or milliseconds (default automatic)";
  return c;
}

Control NativeUnits() {
  Control c;
  c.name = "Native Units";
  c.type = F0R_PARAM_BOOL;
  c.kind = ControlKind::kNativeUnits;
  c.explanation =
      "on: sliders, angles and Frame Rate take the effect's own numbers (Displacement 30, "
      "Light Direction -45 degrees, Frame Rate 25); off (the default): 0..1 as above";
  return c;
}

}  // namespace

std::vector<Control> MakeControls(const std::vector<PF_ParamDef>& defs) {
  std::vector<Control> controls;
  std::vector<std::string> groups;
  for (std::size_t i = 0; i < defs.size(); ++i) {
    const PF_ParamDef& def = defs[i];
    // The name may fill its array with no terminator, so the length is bounded by the array's
    // size.
    const std::string name(def.name, strnlen(def.name, sizeof def.name));
    Control control;
    switch (def.param_type) {
      case PF_Param_GROUP_START:
        // Open groups form a stack, so a control gets the innermost one. The continue moves on to
        // the next declaration, past the code that adds a control.
        groups.push_back(name);
        continue;
      case PF_Param_GROUP_END:
        if (!groups.empty()) {
          groups.pop_back();
        }
        continue;
      case PF_Param_FIX_SLIDER:
        control = Slider(def);
        break;
      case PF_Param_ANGLE:
        control = Angle(def);
        break;
      case PF_Param_POPUP:
        control = Choice(def, name);
        break;
      case PF_Param_COLOR:
        control = Color(def);
        break;
      case PF_Param_POINT:
        control = Point(def);
        break;
      default:
        // Other types yield no control but still advance i, so later controls keep their true host
        // index.
        continue;
    }
    control.name = name;
    control.host_index = static_cast<PF_ParamIndex>(i + 1);
    control.group = groups.empty() ? std::string() : groups.back();
    controls.push_back(std::move(control));
  }
  // The module's own come after the effect's, so that the effect's keep their places, which
  // hosts such as ffmpeg address them by.
  std::vector<Control> axes;
  // The axes are gathered in a list of their own because appending to controls inside this loop
  // could reallocate it and invalidate the iteration.
  for (const Control& control : controls) {
    if (control.kind == ControlKind::kPoint) {
      axes.push_back(PointAxis(control, 0));
      axes.push_back(PointAxis(control, 1));
    }
  }
  controls.push_back(FrameRate());
  controls.push_back(SceneFile());
  controls.push_back(TimeUnit());
  controls.insert(controls.end(), axes.begin(), axes.end());
  controls.push_back(NativeUnits());
  return controls;
}

// The limits hold for native numbers as well. With a slider range of 0 to 100 and a highest of
// 500, 2 gives 200 and 6 gives 500.
double HostNumber(const Control& control, double value, bool native) {
  return std::clamp(UnclampedHostNumber(control, value, native), control.lowest, control.highest);
}

double UnclampedHostNumber(const Control& control, double value, bool native) {
  return native ? value : control.at_zero + value * (control.at_one - control.at_zero);
}

// Inverts the linear mapping: an angle of 180 degrees gives (180 + 360) / 720 = 0.75. Unless
// native, at_one must differ from at_zero.
double Frei0rNumber(const Control& control, double host, bool native) {
  return native ? host : (host - control.at_zero) / (control.at_one - control.at_zero);
}

int HostChoice(double value) {
  return value >= 0.5 ? 2 : 1;
}

float HostChannel(float value) {
  return std::clamp(value, 0.0f, 1.0f);
}

// Coordinates outside 0..1 are kept and land off the frame; at a size of 1920, 0.5 gives 960 and
// 20 is held at 32000.
double HostCoordinate(double value, int size) {
  return std::clamp(value * size, -kPointLimit, kPointLimit);
}

// The lengths must match too, so "sec" does not find "seconds". The pointer refers into
// control.choices and is good only while that list lives unchanged.
const std::string* FindChoice(const Control& control, std::string_view text) {
  const auto same = [text](const std::string& choice) {
    return std::equal(choice.begin(), choice.end(), text.begin(), text.end(), [](char a, char b) {
      // tolower is undefined for negative values other than EOF, which a plain char can hold,
      // hence the casts.
      return std::tolower(static_cast<unsigned char>(a)) ==
             std::tolower(static_cast<unsigned char>(b));
    });
  };
  const auto found = std::find_if(control.choices.begin(), control.choices.end(), same);
  return found == control.choices.end() ? nullptr : &*found;
}

}  // namespace plinket_frei0r
