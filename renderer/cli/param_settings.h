// The control values a run asks for: --set "NAME=VALUE" fixes a control for the whole run,
// --key "NAME=T:V,T:V,..." animates it with keyframes at times in seconds, or at frame numbers
// with the suffix f ("1001f:1"), linear in between and held outside. Names are the
// controls' display names; values are checked against each control's range before anything
// renders.
#pragma once

#include <string>
#include <vector>

#include "renderer/cli/key_time.h"
#include "renderer/cli/param_catalog.h"
#include "renderer/cli/param_value.h"
#include "renderer/frames/frame_range.h"
#include "renderer/frames/frame_rate.h"

namespace plinket {

struct Keyframe {
  KeyTime time;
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
// value, a malformed keyframe list, two keyframes at one time of rate's clock, keyframes on a
// control that cannot be animated, or a control both set and animated. A control set twice
// keeps its last value.
std::vector<ParamSetting> ParseParamSettings(const ParamCatalog& catalog,
                                             const std::vector<std::string>& sets,
                                             const std::vector<std::string>& keys,
                                             const FrameRate& rate);

// One line for each animated control whose keyframes all lie before the first or after the
// last of the frames rendered, where it holds one value throughout: most likely keyframes in
// seconds meant as frame numbers.
std::vector<std::string> KeyframeWarnings(const std::vector<ParamSetting>& settings,
                                          const FrameRange& frames, const FrameRate& rate);

}  // namespace plinket
