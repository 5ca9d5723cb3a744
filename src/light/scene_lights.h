// One light layer of the composition into the rig. Composition x and y are used as shading-space
// x and y; composition z (away from the viewer) is turned toward the viewer.
#pragma once

#include "core/host_maths.h"
#include "core/light_controls.h"
#include "light/light_rig.h"

// Ambient lights go to the rig's ambient sum, parallel, point and spot lights are stored. A full
// rig drops the light; the composition still counts as having offered it.
void AddSceneLight(LightRig& rig, const SceneLight& light, const HostMaths& maths);
