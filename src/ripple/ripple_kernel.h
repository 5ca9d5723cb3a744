// Adds the ring of one drop to the height field. The front has travelled radius layer units from
// the centre; behind it the surface oscillates with wave_factor radians per layer unit, growing
// with the distance behind the front and faded toward the centre. Pixels on or beyond the front,
// and pixels outside the field, are left untouched. Distances are measured to the integer pixel
// coordinates of the field, converted to layer space by the pixel scale.
#pragma once

#include "core/height_field_view.h"
#include "core/host_maths.h"
#include "core/pixel_scale.h"
#include "core/render_geometry.h"

// One drop's ring placed on a field: its centre in field pixels and the rows and columns it may
// touch, clipped to the field.
struct Ring {
  double cx;
  double cy;
  double amplitude;
  double radius;
  double wave_factor;
  A_long first_column;
  A_long last_column;
  A_long first_row;
  A_long last_row;
};

// The ring of a drop on a field of width x height pixels; false when it adds nothing to it.
bool PlaceRing(const PixelScale& scale, LayerPoint centre, double amplitude, double radius,
               double wave_factor, A_long width, A_long height, Ring& ring);

// Adds the ring to rows first_row .. last_row of the field, clipped to the ring's rows. A pixel's
// addition does not depend on the rows asked for, so a field built band of rows by band is the
// field built ring by ring wherever each pixel sees the rings in the same order.
void AddRingRows(const HostMaths& maths, const PixelScale& scale, const Ring& ring,
                 A_long first_row, A_long last_row, const HeightFieldView& height_field);

// PlaceRing, then AddRingRows over all its rows. Square root and sine are the host's, from maths.
void RippleKernel(const HostMaths& maths, const PixelScale& scale, LayerPoint centre,
                  double amplitude, double radius, double wave_factor,
                  const HeightFieldView& height_field);
