/*
 * Works out one render's extents, offsets, centre and diagonal, with the offsets left at zero
 * outside smart rendering.
 */
#include "core/render_geometry.h"

RenderGeometry::RenderGeometry(const LayerSize& layer, const PixelScale& scale,
                               const WorldPlacement& input, const WorldPlacement& output,
                               bool smart_render, const HostMaths& maths)
    : smart(smart_render),
      last_centre_x(static_cast<double>(input.width - 1) * scale.inverse_scale_x),
      last_centre_y(static_cast<double>(input.height - 1) * scale.inverse_scale_y),
      extent_width(static_cast<double>(layer.width) / scale.inverse_aspect),
      extent_height(static_cast<double>(layer.height)),
      origin_offset_x(0.0),
      origin_offset_y(0.0),
      pixel_offset_x(0.0),
      pixel_offset_y(0.0) {
  if (smart) {
    // A smart render's worlds may cover only part of the layer, or more than it: both are
    // placed by their origins.
    origin_offset_x = -(static_cast<double>(output.origin_x) * scale.inverse_scale_x);
    origin_offset_y = -(static_cast<double>(output.origin_y) * scale.inverse_scale_y);
    // With input origin -10, output origin 20 and inverse_scale_x 2, output column 0 lies (20 +
    // 10) * 2 = 60 units into the input world.
    pixel_offset_x = static_cast<double>(output.origin_x - input.origin_x) * scale.inverse_scale_x;
    pixel_offset_y = static_cast<double>(output.origin_y - input.origin_y) * scale.inverse_scale_y;
  }
  // Must follow the smart branch, since the centre includes the origin offset: an extent of 200
  // and an offset of -40 give 60.
  centre_x = extent_width * 0.5 + origin_offset_x;
  centre_y = extent_height * 0.5 + origin_offset_y;
  diagonal = maths.sqrt(extent_height * extent_height + extent_width * extent_width);
}
