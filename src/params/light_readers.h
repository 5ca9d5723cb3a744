// Reading the "Shading" and "Light" controls at the render's time into the plain values the
// light stage builds the rig from, in the order the render has always asked the host for them.
#pragma once

#include "core/light_controls.h"
#include "hostapi/pf_entry.h"

struct CommandContext;

// The time at which a render reads its controls.
struct ReadTime {
  A_long what_time;
  A_long time_step;
  A_u_long time_scale;
};

// Ambient, diffuse, specular, roughness and metal, in that order.
ShadingControls ReadShadingControls(PF_InData* in_data, const ReadTime& t);

// Light type, height, direction, position, intensity and colour, in that order; the colour at
// the depth of Pixel (PF_Pixel8, PF_Pixel16 or PF_PixelFloat).
template <typename Pixel>
EffectLightControls ReadEffectLightControls(CommandContext& context, const ReadTime& t);

extern template EffectLightControls ReadEffectLightControls<PF_Pixel8>(CommandContext&,
                                                                       const ReadTime&);
extern template EffectLightControls ReadEffectLightControls<PF_Pixel16>(CommandContext&,
                                                                        const ReadTime&);
extern template EffectLightControls ReadEffectLightControls<PF_PixelFloat>(CommandContext&,
                                                                           const ReadTime&);
