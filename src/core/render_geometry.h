// The layer's size, the offsets smart rendering introduces and the area in which drops fall, all
// in full-resolution layer space (x right, y down, one unit per full-resolution square pixel).
// Column c, row r of the output world lies at (c * inverse_scale_x, r * inverse_scale_y) in the
// frame that the origin offset moves layer positions into.
#pragma once

#include "core/host_maths.h"
#include "core/pixel_scale.h"
#include "hostapi/pf_basic.h"

// A position in that layer space, with the render's origin offset already applied.
struct LayerPoint {
  double x;
  double y;
};

// The layer's size in full-resolution pixels, as the host gives it for every render.
struct LayerSize {
  A_long width = 0;
  A_long height = 0;
};

// A world of the render: its size in host pixels and the place of its top-left pixel in the
// downsampled layer.
struct WorldPlacement {
  A_long width = 0;
  A_long height = 0;
  A_long origin_x = 0;
  A_long origin_y = 0;
};

struct RenderGeometry {
  // smart_render: the render came through the smart render path, whose worlds cover only the
  // requested rectangle of the layer. The diagonal is the host's square root.
  RenderGeometry(const LayerSize& layer, const PixelScale& scale, const WorldPlacement& input,
                 const WorldPlacement& output, bool smart_render, const HostMaths& maths);

  bool smart;
  // The last pixel centre of the input world, measured from its first one: sampling stays on or
  // inside it, so a reduced-resolution world never blends its edge with what lies beyond.
  double last_centre_x;
  double last_centre_y;
  // W and H: the layer's full extent, which places the drop area and the light height. Taken
  // from the host's layer size in both paths: a downsampled world rounds its size up.
  double extent_width;
  double extent_height;
  // Added to a position measured from the layer's top-left corner to place it on the output.
  double origin_offset_x;
  double origin_offset_y;
  // Added to an output pixel's position to place it on the input world.
  double pixel_offset_x;
  double pixel_offset_y;
  double centre_x;
  double centre_y;
  double diagonal;
};
