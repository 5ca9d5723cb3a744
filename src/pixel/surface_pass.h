// The surface a render hands out beside its pixels (hostapi/rain_passes_suite.h): for each pixel
// of the output, the height the render displaced it by and the normal it lit it with, made by
// the per-pixel routine's own formula (surface_normal.h), as the host's float iterator calls it
// over a float world of the output's size. Alpha takes the height; red, green and blue the
// normal's x, y and z.
#pragma once

#include "core/height_field_view.h"
#include "hostapi/pf_world.h"

struct SurfacePassJob {
  // The render's field; an empty one (no rows) stands for a frame without ripples, whose surface
  // is flat at height 0.
  HeightFieldView height_field;
  double slope_scale_x;
  double slope_scale_y;
  PF_FpLong (*sqrt)(PF_FpLong);
};

// The iterator's routine; refcon is the SurfacePassJob. Writes only its own pixel.
PF_Err SurfacePassPixel(void* refcon, A_long x, A_long y, PF_PixelFloat* in, PF_PixelFloat* out);
