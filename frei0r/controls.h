// The frei0r view of the effect's controls: every control that takes a value, named as the
// effect names it, plus "Frame Rate" (the clock that puts frei0r's seconds on the frame grid),
// "Scene File" (the composition's lights for "Using" = "AE Lights"), "Time Unit" (what the
// host's times count), "Light X" and "Light Y" (the light's position as two numbers, for hosts
// that set no frei0r position, as MLT) and "Native Units" (whether numbers are 0..1 or the
// effect's own). Built once from the parameter set the effect declared at parameter set-up;
// the list is the one place the filter's controls are declared, each with its name, frei0r
// type, default, choices and the group the effect shows it in. The editors' descriptions are
// made from it too.
//
// Mapping of a frei0r value onto the host's value (host units: sliders in their display unit,
// angles in degrees, points in full-resolution layer pixels, colours 0..1 per channel):
//  - slider: 0..1 spans the slider range linearly; beyond 0..1 reaches the rest of the valid
//    range and is clamped to it;
//  - angle: 0..1 spans -360 to 360 degrees, clamped to what the host's 16.16 value carries;
//  - popup of two choices: a frei0r boolean, off the first choice, on the second;
//  - colour: a frei0r colour, each channel clamped to 0..1;
//  - point: a frei0r position in 0..1 of the layer's width and height;
//  - point axis (Light X, Light Y): one coordinate of the point in 0..1; a value that differs
//    from the axis's last one moves the point, so a host that sets every control before each
//    frame leaves the point where the other control put it;
//  - Frame Rate: the value x 100 frames per second (0.3 is 30), clamped to 1 to 1000; rates
//    near 29.97, 23.976 and 59.94 are the exact ratios 30000/1001, 24000/1001, 60000/1001;
//  - Time Unit: a frei0r string, one of its choices (letter case ignored);
//  - Native Units: a frei0r boolean.
// With Native Units on, sliders, angles and Frame Rate take the host's number itself
// (clamped as above): hosts that scale a value only by a factor, with no offset, can then show
// every control in its own unit.
#pragma once

#include "frei0r/frei0r_api.h"

#include <string>
#include <string_view>
#include <vector>

#include "hostapi/pf_params.h"

namespace plinket_frei0r {

enum class ControlKind {
  kSlider,
  kAngle,
  kChoice,
  kColor,
  kPoint,
  kPointAxis,
  kFrameRate,
  kSceneFile,
  kTimeUnit,
  kNativeUnits
};

struct Control {
  std::string name;
  // F0R_PARAM_*.
  int type = F0R_PARAM_DOUBLE;
  std::string explanation;
  ControlKind kind = ControlKind::kSlider;
  // Index in the host's parameter array (a point axis: its point's); 0 for the module's own.
  PF_ParamIndex host_index = 0;
  // The group the effect shows the control in ("Light", "Shading"), empty outside any.
  std::string group;
  // Decimal places the effect shows a number with.
  int decimals = 0;
  // A point axis: 0 for x, 1 for y.
  int axis = 0;
  // Host units: where 0 and 1 land, and the limits a value is clamped to.
  double at_zero = 0;
  double at_one = 1;
  double lowest = 0;
  double highest = 1;
  // The values a control takes by name: a popup's two (off, then on), Time Unit's words.
  std::vector<std::string> choices;
  // The default as a frei0r value.
  double default_number = 0;
  std::string default_text;
  f0r_param_color_t default_color{1, 1, 1};
  f0r_param_position_t default_position{0, 0};
};

// The frei0r controls for the declared parameters (defs[i] for host index i + 1). Throws
// std::runtime_error for a declared popup that is not of two choices, which a frei0r boolean
// cannot carry.
std::vector<Control> MakeControls(const std::vector<PF_ParamDef>& defs);

// A frei0r number onto the host's number for a slider, angle or frame rate: linear (the number
// itself when native), clamped.
double HostNumber(const Control& control, double value, bool native = false);
// HostNumber before the clamp: where a value beyond the limits was headed.
double UnclampedHostNumber(const Control& control, double value, bool native = false);
// The other way: the frei0r number HostNumber takes to host (which it keeps when native), for
// the programs that write the filter's values; unclamped, a host beyond the limits stays beyond.
double Frei0rNumber(const Control& control, double host, bool native = false);

// A frei0r boolean onto the host's popup choice: off the first (1), on the second (2).
int HostChoice(double value);
// A frei0r colour channel onto the host's: clamped to 0..1.
float HostChannel(float value);
// A frei0r position's coordinate (0..1 of size pixels) onto layer pixels, clamped to what the
// host's 16.16 point carries.
double HostCoordinate(double value, int size);

// The choice text names, as the control spells it (letter case ignored), or nullptr.
const std::string* FindChoice(const Control& control, std::string_view text);

// Time Unit's choices.
inline constexpr const char* kTimeUnitAutomatic = "automatic";
inline constexpr const char* kTimeUnitSeconds = "seconds";
inline constexpr const char* kTimeUnitMilliseconds = "milliseconds";

}  // namespace plinket_frei0r
