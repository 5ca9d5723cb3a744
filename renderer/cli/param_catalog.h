// The effect's controls as the module declared them at parameter set-up, in the host's units:
// sliders in their display unit (the 16.16 value / 65536), angles in degrees, points in layer
// pixels, colours as 8-bit channels, popups as 1-based choices. Looked up by display name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hostapi/pf_params.h"

namespace plinket {

struct ParamInfo {
  PF_ParamIndex index = 0;
  PF_ParamType type = PF_Param_RESERVED;
  std::string name;
  PF_ParamFlags flags = 0;
  PF_ParamUIFlags ui_flags = 0;
  // Sliders and angles; an angle whose two limits are both 0 is unbounded.
  double valid_min = 0;
  double valid_max = 0;
  double slider_min = 0;
  double slider_max = 0;
  double default_value = 0;
  int precision = 0;
  // Popups.
  std::vector<std::string> choices;
  int default_choice = 0;
  // Colours, alpha red green blue.
  PF_Pixel default_color{};
  // Points, as percentages of the layer's size.
  double default_x_percent = 0;
  double default_y_percent = 0;

  bool TakesValue() const;
  bool CanAnimate() const { return TakesValue() && (flags & PF_ParamFlag_CANNOT_TIME_VARY) == 0; }
  bool Bounded() const { return !(type == PF_Param_ANGLE && valid_min == 0 && valid_max == 0); }
  // "slider", "angle", "popup", "colour", "point", "group", ...
  std::string TypeName() const;
};

class ParamCatalog {
 public:
  ParamCatalog() = default;
  // defs[0] is the input layer; the rest as the effect added them.
  explicit ParamCatalog(const std::vector<PF_ParamDef>& defs);

  const std::vector<ParamInfo>& All() const { return params_; }
  // The control with this display name (letter case ignored), or a UsageError that names the
  // nearest known name; `where` says which argument asked.
  const ParamInfo& Find(const std::string& name, const std::string& where) const;
  std::vector<std::string> SettableNames() const;

 private:
  std::vector<ParamInfo> params_;
};

// A number the way the host's controls show it: "0.5", "100", "-45".
std::string FormatNumber(double value);
// A number rounded to decimals places as a slider of that precision shows it, without the
// zeros that end a fraction: 0.000991821 at 3 is "0.001", 20 at 1 is "20".
std::string FormatNumberAt(double value, int decimals);

}  // namespace plinket
