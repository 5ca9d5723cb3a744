// Positions of the effect's controls in the parameter array. Index 0 is the input layer, which
// the host supplies; the ids under which projects store the values are in the parameter list.
#pragma once

#include "hostapi/pf_basic.h"

enum ParamIndex : PF_ParamIndex {
  kParamInputLayer = 0,
  kParamDripRate = 1,
  kParamLongevity = 2,
  kParamRippling = 3,
  kParamDisplacement = 4,
  kParamRippleHeight = 5,
  kParamSpreading = 6,
  kParamLightGroupStart = 7,
  kParamUsing = 8,
  kParamLightIntensity = 9,
  kParamLightColor = 10,
  kParamLightType = 11,
  kParamLightHeight = 12,
  kParamLightPosition = 13,
  kParamLightDirection = 14,
  kParamLightGroupEnd = 15,
  kParamShadingGroupStart = 16,
  kParamAmbient = 17,
  kParamDiffuse = 18,
  kParamSpecular = 19,
  kParamRoughness = 20,
  kParamMetal = 21,
  kParamShadingGroupEnd = 22,
  kParamCount = 23
};

// Popup choices are 1-based.
enum UsingChoice : A_long { kUsingEffectLight = 1, kUsingCompLights = 2 };
enum LightTypeChoice : A_long { kLightTypeDistant = 1, kLightTypePoint = 2 };
