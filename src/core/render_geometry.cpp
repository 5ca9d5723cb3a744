#include "core/render_geometry.h"

RenderGeometry::RenderGeometry(PF_InData* in_data, const PixelScale& scale,
                               const PF_EffectWorld* input, const PF_EffectWorld* output,
                               bool smart_render)
    : smart(smart_render),
      layer_width(static_cast<double>(input->width) * scale.inverse_scale_x),
      layer_height(static_cast<double>(input->height) * scale.inverse_scale_y),
      extent_width(layer_width),
      extent_height(layer_height),
      origin_offset_x(0.0),
      origin_offset_y(0.0),
      pixel_offset_x(0.0),
      pixel_offset_y(0.0) {
  if (smart) {
    // A smart render's input may be only part of the layer, so the extent comes from the
    // layer's own size, and both worlds are placed by their origins.
    extent_width = static_cast<double>(in_data->width) / scale.inverse_aspect;
    extent_height = static_cast<double>(in_data->height);
    origin_offset_x = -(static_cast<double>(output->origin_x) * scale.inverse_scale_x);
    origin_offset_y = -(static_cast<double>(output->origin_y) * scale.inverse_scale_y);
    pixel_offset_x =
        static_cast<double>(output->origin_x - input->origin_x) * scale.inverse_scale_x;
    pixel_offset_y =
        static_cast<double>(output->origin_y - input->origin_y) * scale.inverse_scale_y;
  }
  centre_x = extent_width * 0.5 + origin_offset_x;
  centre_y = extent_height * 0.5 + origin_offset_y;
  diagonal = in_data->utils->ansi.sqrt(extent_height * extent_height + extent_width * extent_width);
}
