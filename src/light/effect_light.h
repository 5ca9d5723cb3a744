// The light stage's building steps from plain values: the rig's material from the "Shading"
// controls, and the one light the "Light" controls describe (plus a white ambient light).
// Everything is placed in shading space (full-resolution layer pixels, x right, y down, z toward
// the viewer).
#pragma once

#include <memory>

#include "core/host_maths.h"
#include "core/light_controls.h"
#include "light/light_rig.h"

// The layer as the effect light sees it: inverse_scale_x/y turn a host pixel distance into
// full-resolution pixels, extent_width/height are the layer's extent in shading space (they set
// the lamp's height).
struct LayerFrame {
  double inverse_scale_x;
  double inverse_scale_y;
  double extent_width;
  double extent_height;
};

// A new rig with the material of shading (percentages become fractions, the roughness the
// specular exponent 1 / roughness) and the origin offset that moves layer positions into the
// frame the pixels are shaded in. Throws std::bad_alloc.
std::unique_ptr<LightRig> MakeLightRig(const ShadingControls& shading, const HostMaths& maths,
                                       double origin_offset_x, double origin_offset_y);

// Adds a white ambient light and the effect's light. A black light is dropped by the rig,
// leaving the ambient light alone.
void AddEffectLight(LightRig& rig, const EffectLightControls& controls, const LayerFrame& frame,
                    const HostMaths& maths);
