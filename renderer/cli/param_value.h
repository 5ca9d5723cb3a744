// One value for one of the effect's controls, parsed from the command line and checked against
// the control's declared range: a number (slider in its display unit, angle in degrees), a
// 1-based popup choice, an 8-bit colour, or a point in the input's pixels.
#pragma once

#include <string>
#include <variant>

#include "hostapi/pf_world.h"
#include "renderer/cli/param_catalog.h"

namespace plinket {

struct PointPixels {
  double x = 0;
  double y = 0;
  bool operator==(const PointPixels&) const = default;
};

struct Rgb8 {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb8&) const = default;
};

struct PopupChoice {
  int choice = 1;
  bool operator==(const PopupChoice&) const = default;
};

using ParamValue = std::variant<double, PopupChoice, Rgb8, PointPixels>;

// "255,200,80" or "#ffc850"; throws UsageError mentioning `where`.
Rgb8 ParseColor(const std::string& text, const std::string& where);

// Parses text as a value of param; throws UsageError mentioning `where` for a malformed value
// or one outside the valid range (naming the range).
ParamValue ParseParamValue(const ParamInfo& param, const std::string& text,
                           const std::string& where);

}  // namespace plinket
