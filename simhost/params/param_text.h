// Reading a control's value from the text a user types, by the control's kind: a number for
// sliders and angles (degrees), "x,y" in layer pixels for points, "r,g,b" or "r,g,b,a" float
// channels or "#rrggbb" for colours, and for popups the choice's text or its 1-based number.
// Ranges are not checked here: setting the value does that.
#pragma once

#include <string_view>

#include "simhost/params/param_timelines.h"

namespace simhost {

// Text without leading and trailing blanks (spaces and tabs).
std::string_view Trim(std::string_view text);

// Throws ParamError naming the control and the form it expects.
ControlValue ParseControlValue(const ParamTimelines& timelines, const ParamRef& param,
                               std::string_view text);

}  // namespace simhost
