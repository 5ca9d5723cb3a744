// The layer's size, the offsets smart rendering introduces and the area in which drops fall, all
// in full-resolution layer space (x right, y down, one unit per full-resolution square pixel).
// Column c, row r of the output world lies at (c * inverse_scale_x, r * inverse_scale_y) in the
// frame that the origin offset moves layer positions into.
#pragma once

#include "core/pixel_scale.h"
#include "hostapi/pf_callbacks.h"

// A position in that layer space, with the render's origin offset already applied.
struct LayerPoint {
  double x;
  double y;
};

struct RenderGeometry {
  // smart_render: the render came through the smart render path, whose worlds cover only the
  // requested rectangle of the layer.
  RenderGeometry(PF_InData* in_data, const PixelScale& scale, const PF_EffectWorld* input,
                 const PF_EffectWorld* output, bool smart_render);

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
