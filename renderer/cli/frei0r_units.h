// The frei0r filter's controls between the units `plinket render --set` takes (sliders in their
// display unit, angles in degrees, popups by choice, colours as 8-bit channels, points in the
// frame's pixels, Frame Rate in frames per second) and the frei0r values a host hands the filter
// (0..1 of a slider, booleans, colours 0..1, positions 0..1 of the frame). Both ways go through
// the filter's own mapping (frei0r/controls.h), so a value written here is the value the filter
// reads back.
#pragma once

#include "frei0r/controls.h"

#include <optional>
#include <string>
#include <vector>

#include "renderer/cli/param_catalog.h"

namespace plinket {

// A control's value as a frei0r host hands it: number for doubles and booleans (0 or 1).
struct Frei0rValue {
  double number = 0;
  f0r_param_color_t color{};
  f0r_param_position_t position{};
  std::string text;
};

// One entry per control of the filter, in its order; empty for a control not given.
using Frei0rValues = std::vector<std::optional<Frei0rValue>>;

// The size of the frames the host hands the filter, which positions are fractions of.
struct FrameSize {
  int width = 0;
  int height = 0;
};

// "320x180"; throws UsageError mentioning `where`.
FrameSize ParseFrameSize(const std::string& text, const std::string& where);

// The index of the control named name (letter case ignored), or a UsageError naming the
// nearest.
std::size_t FindControl(const std::vector<plinket_frei0r::Control>& controls,
                        const std::string& name);

// "NAME=VALUE" settings in real units onto frei0r values, numbers as short as keeps the value
// the host stores. Checks each value as --set does; "Light Position", "Light X" and "Light Y"
// (which all set the one point) need size. Throws UsageError.
Frei0rValues ValuesFromSettings(const std::vector<plinket_frei0r::Control>& controls,
                                const ParamCatalog& catalog, const std::vector<std::string>& sets,
                                const std::optional<FrameSize>& size);

// The shortest decimal near the frei0r number value of a slider or angle that the host still
// stores as the same 16.16 number, so that a line reads 0.6 rather than 0.59999999999999998;
// for Frame Rate, the same clock.
double ShortFrei0rNumber(const plinket_frei0r::Control& control, double value, bool native);

// Whether the values turn Native Units on.
bool NativeUnits(const std::vector<plinket_frei0r::Control>& controls, const Frei0rValues& values);

// The value given for control index in real units, as `plinket render --set` would take it,
// and what the filter makes of it where it clamps or refuses it: "3", "255,204,153 (#ffcc99)".
std::string RealUnits(const std::vector<plinket_frei0r::Control>& controls,
                      const Frei0rValues& values, std::size_t index,
                      const std::optional<FrameSize>& size);

}  // namespace plinket
