// The effect's controls as the host shows them and stores them in projects: one entry per
// parameter index with its id, type, name, flags and the values of its kind. The set-up adds
// the parameters from this table and the readers fall back to its defaults, so the two cannot
// disagree. Slider and angle values are host 16.16 fixed point; point defaults are percentages
// of the layer's size.
#pragma once

#include <array>

#include "hostapi/pf_params.h"
#include "params/param_index.h"

struct ControlDecl {
  A_long id = 0;
  PF_ParamType type = PF_Param_LAYER;
  const char* name = "";
  PF_ParamFlags flags = 0;
  PF_ParamUIFlags ui_flags = 0;

  // Fixed sliders use all of these; angles only the default and the valid range.
  PF_Fixed valid_min = 0;
  PF_Fixed valid_max = 0;
  PF_Fixed slider_min = 0;
  PF_Fixed slider_max = 0;
  PF_Fixed dephault = 0;
  A_short precision = 0;

  // Points.
  PF_Fixed x_dephault = 0;
  PF_Fixed y_dephault = 0;

  // Colours.
  PF_Pixel color_dephault = {0, 0, 0, 0};

  // Popups: the choices separated by '|', and the 1-based default choice.
  const char* choices = nullptr;
  A_short num_choices = 0;
  A_short choice_dephault = 0;
};

constexpr PF_Fixed FixedFromInt(A_long value) {
  return value * 65536;
}

inline constexpr PF_ParamFlags kSupervisedUnanimated =
    PF_ParamFlag_SUPERVISE | PF_ParamFlag_CANNOT_TIME_VARY;

// Indexed by ParamIndex; entry 0 stands for the input layer, which the host supplies.
inline constexpr std::array<ControlDecl, kParamCount> kControls = {{
    {.type = PF_Param_LAYER},
    {.id = 1,
     .type = PF_Param_FIX_SLIDER,
     .name = "Drip Rate",
     .valid_min = FixedFromInt(0),
     .valid_max = FixedFromInt(100),
     .slider_min = FixedFromInt(0),
     .slider_max = FixedFromInt(5),
     .dephault = FixedFromInt(1),
     .precision = 1},
    {.id = 2,
     .type = PF_Param_FIX_SLIDER,
     .name = "Longevity (sec)",
     .valid_min = FixedFromInt(0),
     .valid_max = FixedFromInt(100),
     .slider_min = FixedFromInt(0),
     .slider_max = FixedFromInt(6),
     .dephault = FixedFromInt(1),
     .precision = 2},
    {.id = 3,
     .type = PF_Param_ANGLE,
     .name = "Rippling",
     .valid_min = 0,
     .valid_max = 0,
     .dephault = FixedFromInt(360)},
    {.id = 4,
     .type = PF_Param_FIX_SLIDER,
     .name = "Displacement",
     .valid_min = FixedFromInt(-1024),
     .valid_max = FixedFromInt(1024),
     .slider_min = FixedFromInt(-50),
     .slider_max = FixedFromInt(50),
     .dephault = FixedFromInt(20),
     .precision = 1},
    {.id = 5,
     .type = PF_Param_FIX_SLIDER,
     .name = "Ripple Height",
     .valid_min = FixedFromInt(0),
     .valid_max = FixedFromInt(200),
     .slider_min = FixedFromInt(0),
     .slider_max = FixedFromInt(200),
     .dephault = FixedFromInt(100),
     .precision = 1},
    {.id = 6,
     .type = PF_Param_FIX_SLIDER,
     .name = "Spreading",
     .valid_min = FixedFromInt(0),
     .valid_max = FixedFromInt(5000),
     .slider_min = FixedFromInt(0),
     .slider_max = FixedFromInt(200),
     .dephault = FixedFromInt(100),
     .precision = 1},
    {.id = 7, .type = PF_Param_GROUP_START, .name = "Light"},
    {.id = 22,
     .type = PF_Param_POPUP,
     .name = "Using",
     .flags = kSupervisedUnanimated,
     .choices = "Effect Light|AE Lights",
     .num_choices = 2,
     .choice_dephault = kUsingEffectLight},
    {.id = 8,
     .type = PF_Param_FIX_SLIDER,
     .name = "Light Intensity",
     .flags = PF_ParamFlag_COLLAPSE_TWIRLY,
     .valid_min = FixedFromInt(0),
     .valid_max = FixedFromInt(1000),
     .slider_min = FixedFromInt(0),
     .slider_max = FixedFromInt(150),
     .dephault = FixedFromInt(100),
     .precision = 1},
    {.id = 9,
     .type = PF_Param_COLOR,
     .name = "Light Color",
     .color_dephault = {255, 255, 255, 255}},
    {.id = 10,
     .type = PF_Param_POPUP,
     .name = "Light Type",
     .flags = kSupervisedUnanimated,
     .choices = "Distant Light|Point Light",
     .num_choices = 2,
     .choice_dephault = kLightTypeDistant},
    {.id = 11,
     .type = PF_Param_FIX_SLIDER,
     .name = "Light Height",
     .flags = PF_ParamFlag_COLLAPSE_TWIRLY,
     // Typed values may go below the slider's start.
     .valid_min = FixedFromInt(-100),
     .valid_max = FixedFromInt(100),
     .slider_min = FixedFromInt(0),
     .slider_max = FixedFromInt(100),
     .dephault = FixedFromInt(65),
     .precision = 1},
    // Starts disabled: the default light is distant, which has no position.
    {.id = 12,
     .type = PF_Param_POINT,
     .name = "Light Position",
     .ui_flags = PF_PUI_DISABLED,
     .x_dephault = FixedFromInt(25),
     .y_dephault = FixedFromInt(25)},
    {.id = 13,
     .type = PF_Param_ANGLE,
     .name = "Light Direction",
     .flags = PF_ParamFlag_COLLAPSE_TWIRLY,
     .valid_min = 0,
     .valid_max = 0,
     .dephault = FixedFromInt(-45)},
    {.id = 14, .type = PF_Param_GROUP_END},
    {.id = 15, .type = PF_Param_GROUP_START, .name = "Shading"},
    {.id = 16,
     .type = PF_Param_FIX_SLIDER,
     .name = "Ambient",
     .valid_min = FixedFromInt(0),
     .valid_max = FixedFromInt(200),
     .slider_min = FixedFromInt(0),
     .slider_max = FixedFromInt(100),
     .dephault = FixedFromInt(100),
     .precision = 1},
    {.id = 17,
     .type = PF_Param_FIX_SLIDER,
     .name = "Diffuse",
     .valid_min = FixedFromInt(0),
     .valid_max = FixedFromInt(100),
     .slider_min = FixedFromInt(0),
     .slider_max = FixedFromInt(100),
     .dephault = FixedFromInt(0),
     .precision = 1},
    {.id = 18,
     .type = PF_Param_FIX_SLIDER,
     .name = "Specular",
     .valid_min = FixedFromInt(0),
     .valid_max = FixedFromInt(100),
     .slider_min = FixedFromInt(0),
     .slider_max = FixedFromInt(100),
     .dephault = FixedFromInt(100),
     .precision = 1},
    {.id = 19,
     .type = PF_Param_FIX_SLIDER,
     .name = "Roughness",
     .valid_min = 65,
     .valid_max = 0x8000,
     .slider_min = 65,
     .slider_max = 0x4000,
     .dephault = 983,
     .precision = 3},
    {.id = 20,
     .type = PF_Param_FIX_SLIDER,
     .name = "Metal",
     .valid_min = FixedFromInt(0),
     .valid_max = FixedFromInt(100),
     .slider_min = FixedFromInt(0),
     .slider_max = FixedFromInt(100),
     .dephault = FixedFromInt(100),
     .precision = 1},
    {.id = 21, .type = PF_Param_GROUP_END},
}};

// The entry of index, or the empty entry of the input layer for an index outside the table.
constexpr const ControlDecl& DeclOf(PF_ParamIndex index) {
  return index > 0 && index < kParamCount ? kControls[static_cast<size_t>(index)] : kControls[0];
}
