// Adds the ring of one drop to the height field. The front has travelled radius layer units from
// the centre; behind it the surface oscillates with wave_factor radians per layer unit, growing
// with the distance behind the front and faded toward the centre. Pixels on or beyond the front,
// and pixels outside the field, are left untouched. Distances are measured to the integer pixel
// coordinates of the field, converted to layer space by the pixel scale.
#pragma once

#include "core/height_field_view.h"
#include "core/host_maths.h"
#include "core/layer_point.h"
#include "core/pixel_scale.h"

// Square root and sine are the host's, from maths.
void RippleKernel(const HostMaths& maths, const PixelScale& scale, LayerPoint centre,
                  double amplitude, double radius, double wave_factor,
                  const HeightFieldView& height_field);
