/*
 * Turns a list of filter controls into what an editor's panel needs: which controls to show and in
 * what order, their ranges, defaults and units, and names and values as text. MakeEditorEffect
 * takes the list into an EditorEffect, and the other functions read from it or from a single
 * control. A point can appear whole or as two axes in percent, so the functions for ranges,
 * defaults, units and decimals treat an axis apart.
 */
#include "editors/editor_controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "resources/effect_identity.h"

namespace plinket_editors {

namespace {

constexpr double kHighestFrameRate = 120;

}  // namespace

EditorEffect MakeEditorEffect(std::vector<Control> controls) {
  EditorEffect effect;
  // The filter's file is plinket.so: MLT names the service after it, GStreamer the element
  // after the name the filter gives.
  effect.mlt_service = "frei0r.plinket";
  effect.gst_element = "frei0r-filter-plinket";
  // "Plinket" alone says nothing to someone scanning a list of effects.
  effect.name = "Plinket Rain";
  effect.description = identity::kDescription;
  effect.author = "Plinket";
  effect.controls = std::move(controls);
  return effect;
}

// Returns the first match, or null if there is none. The pointer leads into effect.controls, so it
// is valid only while that vector stays unchanged.
const Control* FindKind(const EditorEffect& effect, ControlKind kind) {
  for (const Control& control : effect.controls) {
    if (control.kind == kind) {
      return &control;
    }
  }
  return nullptr;
}

bool IsNumber(const Control& control) {
  return control.kind == ControlKind::kSlider || control.kind == ControlKind::kAngle ||
         control.kind == ControlKind::kFrameRate || control.kind == ControlKind::kPointAxis;
}

// An axis default is a fraction shown in percent: 0.5 becomes 50, and FilterPerShown's 0.01 takes
// it back to 0.5.
double NativeDefault(const Control& control) {
  if (control.kind == ControlKind::kPointAxis) {
    return control.default_number * 100;
  }
  return plinket_frei0r::HostNumber(control, control.default_number);
}

double SliderLow(const Control& control) {
  switch (control.kind) {
    case ControlKind::kFrameRate:
      return control.lowest;
    case ControlKind::kPointAxis:
      return 0;
    default:
      return control.at_zero;
  }
}

double SliderHigh(const Control& control) {
  switch (control.kind) {
    case ControlKind::kFrameRate:
      return kHighestFrameRate;
    case ControlKind::kPointAxis:
      return 100;
    default:
      return control.at_one;
  }
}

double FilterPerShown(const Control& control) {
  return control.kind == ControlKind::kPointAxis ? 0.01 : 1;
}

int ShownDecimals(const Control& control) {
  return control.kind == ControlKind::kPointAxis ? 1 : control.decimals;
}

// The entries point into effect.controls, so the effect must outlive them.
std::vector<PanelEntry> PanelControls(const EditorEffect& effect, bool whole_point) {
  std::vector<PanelEntry> shown;
  const Control* rate = FindKind(effect, ControlKind::kFrameRate);
  const Control* scene = FindKind(effect, ControlKind::kSceneFile);
  if (rate != nullptr) {
    shown.push_back({rate, ""});
  }
  for (const Control& control : effect.controls) {
    // The frame rate and the scene file are pushed separately, so they would be listed twice if
    // their index were not 0.
    if (control.host_index == 0) {
      continue;
    }
    if (control.kind == ControlKind::kPoint && !whole_point) {
      // An axis belongs to the point with the same host_index; the two take the point's place and
      // its group.
      for (const Control& axis : effect.controls) {
        if (axis.kind == ControlKind::kPointAxis && axis.host_index == control.host_index) {
          shown.push_back({&axis, control.group});
        }
      }
    } else if (control.kind != ControlKind::kPointAxis) {
      shown.push_back({&control, control.group});
    }
    // The scene file follows this control in the same group; without a control of this name it
    // gets no entry here.
    if (control.name == "Using" && scene != nullptr) {
      shown.push_back({scene, control.group});
    }
  }
  return shown;
}

std::string UnitSuffix(const Control& control) {
  switch (control.kind) {
    case ControlKind::kAngle:
      return "°";
    case ControlKind::kFrameRate:
      return " fps";
    case ControlKind::kPointAxis:
      return " %";
    default:
      return "";
  }
}

std::string ShownName(const EditorEffect& effect, const Control& control) {
  if (control.kind != ControlKind::kPointAxis) {
    return control.name;
  }
  for (const Control& point : effect.controls) {
    if (point.kind == ControlKind::kPoint && point.host_index == control.host_index) {
      return point.name + (control.axis == 0 ? " X" : " Y");
    }
  }
  return control.name;
}

// Works byte by byte without merging hyphens: "Longevity (sec)" becomes "longevity--sec-".
std::string GstProperty(const Control& control, const std::string& suffix) {
  std::string name;
  for (const char c : control.name) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool kept = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') ||
                      lower == '-' || lower == '+';
    name += kept ? lower : '-';
  }
  // The name must start with a letter, so "3d" becomes "param-3d".
  if (name.empty() || name[0] < 'a' || name[0] > 'z') {
    name = "param-" + name;
  }
  return name + suffix;
}

std::string HexColor(const f0r_param_color_t& color) {
  std::string hex;
  for (const float channel : {color.r, color.g, color.b}) {
    char text[3];
    // Adding 0.5 rounds to nearest: 0.5 gives 128, "80". The clamp keeps it to two digits, which
    // is all the buffer holds.
    std::snprintf(text, sizeof text, "%02x",
                  static_cast<unsigned>(std::clamp(channel, 0.0f, 1.0f) * 255 + 0.5f));
    hex += text;
  }
  return hex;
}

std::string Number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string number = text;
  // Without a point the zeros count, so "100" must stay whole; "2.50" becomes "2.5" and "3.00"
  // becomes "3".
  if (number.find('.') != std::string::npos) {
    while (number.back() == '0') {
      number.pop_back();
    }
    if (number.back() == '.') {
      number.pop_back();
    }
  }
  // A small negative such as -0.04 at one decimal prints "-0.0", trimmed to "-0".
  return number == "-0" ? "0" : number;
}

std::string XmlEscaped(const std::string& text) {
  std::string escaped;
  // A single pass, so the ampersands it adds are not escaped again.
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace plinket_editors
