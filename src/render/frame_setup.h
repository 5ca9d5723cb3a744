// The plain values one frame's render is made of, read once at its start: the call's records
// (host_calls/call_records.h), the two controls the driver itself reads at the current time,
// "Longevity (sec)" and "Displacement", and the render's quality. Every later stage of the render
// takes its scale, geometry, timing and maths from here.
#pragma once

#include "core/frame_timing.h"
#include "core/host_maths.h"
#include "core/pixel_scale.h"
#include "core/render_geometry.h"
#include "pixel/pixel_job.h"

struct CommandContext;

struct FrameSetup {
  PixelScale scale;
  RenderGeometry geometry;
  FrameTiming timing;
  HostMaths maths;
  double displacement;
  // The life of a drop in local frame steps: "Longevity (sec)" at the layer's frame rate.
  double longevity_frames;
  // False when the frame is its input as it is: no longevity, no frame grid, or a longevity
  // below 0.
  bool ripples;
  SampleQuality quality;
};

// Reads "Longevity (sec)" and then "Displacement", in that order, whether or not the frame
// ripples, and makes the setup from them. Throws what the parameter readers throw.
FrameSetup ReadFrameSetup(CommandContext& context);
// The setup of the call's frame with the two controls' values given (longevity in seconds), for
// which the host is not called.
FrameSetup MakeFrameSetup(const CommandContext& context, double longevity, double displacement);
