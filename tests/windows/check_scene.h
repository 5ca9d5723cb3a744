// The scene every check frame is rendered in: a small layer whose pixels encode their
// coordinates, controls set away from their defaults so that drops, displacement, diffuse and
// specular light and metal all show, and a composition holding a spot and an ambient light
// besides the effect's layer. Time base 30 frames per second; the frame lies 1.5 s in, so a
// whole second of past drops is replayed.
#pragma once

#include "hostapi/pf_entry.h"
#include "simhost/pixels/input_layer.h"
#include "simhost/run/host.h"

namespace wincheck {

inline constexpr A_long kLayerWidth = 48;
inline constexpr A_long kLayerHeight = 36;
inline constexpr A_long kRenderTime = 45;  // in 1/30 s
// What smart renders ask for: an inner part of the layer, so the output world has an origin of
// its own and the height field covers only that part.
inline constexpr PF_LRect kSmartRegion{6, 4, 42, 30};

// The layer in the render's own depth, so that each depth starts from values it holds exactly.
simhost::InputLayer MakeInputLayer(PF_PixelFormat pixel_format);

// Sets the host's time base and layer size. Call before the parameter set-up.
void SetUpHost(simhost::Host& host);

// Sets the controls (after the parameter set-up) and fills the composition.
void SetUpScene(simhost::Host& host);

// Switches "Using" between the effect light and the composition's lights.
void UseCompositionLights(simhost::Host& host, bool use);

}  // namespace wincheck
