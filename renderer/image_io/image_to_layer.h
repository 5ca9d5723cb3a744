// The one copy of an image into the host's layer world: row by row, each row converted from the
// file's type by the image library's own conversion (for large 8- and 16-bit images without a
// colour conversion, through a table of every file value made by it), colour and alpha taken as the
// image's channel layout says (grey fills all three colours, no alpha is opaque), optionally
// through a colour conversion into the working space, then into the depth's channels: 8 bits
// round(v * 255) and 16 bits round(v * 32768), both clamped to 0..1 first (NaN as 0); float as
// it is.
#pragma once

#include <OpenImageIO/color.h>

#include "renderer/image_io/image_file.h"
#include "renderer/image_io/layer_window.h"
#include "simhost/pixels/world.h"

namespace plinket {

// to_working: applied to straight (not premultiplied) colour; null for none. layer: the window
// of the image that is the layer; the data window's pixels go to their place in it, and the
// rest of it is transparent black.
simhost::World ToLayerWorld(const ImageFile& image, PixelDepth depth,
                            const OIIO::ColorProcessor* to_working, const LayerWindow& layer);

// The data window as the layer.
simhost::World ToLayerWorld(const ImageFile& image, PixelDepth depth,
                            const OIIO::ColorProcessor* to_working = nullptr);

}  // namespace plinket
