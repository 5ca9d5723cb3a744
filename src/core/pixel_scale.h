// How one host pixel of this render's worlds (downsampled, possibly non-square) relates to one
// full-resolution square pixel of layer space. A host pixel spans inverse_scale_x by
// inverse_scale_y layer units; scale_x and scale_y convert back. The fixed scales are the same
// factors in 16.16 fixed point, for sampling positions.
#pragma once

#include "hostapi/pf_basic.h"

// How the host lays this render's pixels over the layer: its downsampling factors across and
// down, and the layer's pixel aspect ratio.
struct PixelGrid {
  PF_RationalScale downsample_x{1, 1};
  PF_RationalScale downsample_y{1, 1};
  PF_RationalScale pixel_aspect_ratio{1, 1};
};

struct PixelScale {
  explicit PixelScale(const PixelGrid& grid);

  // The reciprocal of the pixel aspect ratio.
  double inverse_aspect;
  double inverse_scale_x;
  double inverse_scale_y;
  double scale_x;
  double scale_y;
  double fixed_scale_x;
  double fixed_scale_y;
};
