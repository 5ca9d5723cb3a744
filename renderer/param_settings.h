// The control values a run asks for: --set "NAME=VALUE" fixes a control for the whole run,
// --key "NAME=T:V,T:V,..." animates it with keyframes at times in seconds. Names are the
// controls' display names; values are checked against each control's range before anything
// renders.
#pragma once

#include <string>
#include <vector>

#include "renderer/param_catalog.h"
#include "renderer/param_value.h"

namespace plinket {

struct Keyframe {
  double seconds = 0;
  ParamValue value;
};

struct ParamSetting {
  const ParamInfo* param = nullptr;
  // Exactly one of the two: a fixed value, or keyframes sorted by time.
  std::vector<Keyframe> keyframes;
  ParamValue value;
  bool animated = false;
};

// Throws UsageError for an unknown name (suggesting the nearest), a malformed or out-of-range
// value, a malformed keyframe list, keyframes on a control that cannot be animated, or a
// control both set and animated. A control set twice keeps its last value.
std::vector<ParamSetting> ParseParamSettings(const ParamCatalog& catalog,
                                             const std::vector<std::string>& sets,
                                             const std::vector<std::string>& keys);

}  // namespace plinket
