// The host's records of one call read into the plain values the effect's stages take: the
// clock, the pixel grid, the layer's size, where a world lies and the host's maths functions.
// The stages below this layer never see the host's records themselves.
#pragma once

#include "core/frame_timing.h"
#include "core/host_maths.h"
#include "core/pixel_scale.h"
#include "core/render_geometry.h"
#include "hostapi/pf_entry.h"

HostClock ClockOf(const PF_InData& in_data);
PixelGrid GridOf(const PF_InData& in_data);
// in_data's width and height: the full-resolution layer, whatever the downsampling.
LayerSize LayerSizeOf(const PF_InData& in_data);
WorldPlacement PlacementOf(const PF_EffectWorld& world);
HostMaths MathsOf(const PF_ANSICallbacks& ansi);
