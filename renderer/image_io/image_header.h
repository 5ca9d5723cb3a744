// The header of an image file: its first image's size, channels, pixel type and attributes, as
// the image library describes them.
#pragma once

#include <OpenImageIO/imageio.h>

#include <string>

namespace plinket {

// The header of an open file's first image, whole (attributes included), and the file left on
// that image for reading.
OIIO::ImageSpec HeaderOf(OIIO::ImageInput& input);

// The header of the file at path, opened as OpenImageInput opens it, or an empty one (width 0)
// when it cannot be opened or the library throws for it; std::bad_alloc passes through.
OIIO::ImageSpec ReadHeader(const std::string& path);

}  // namespace plinket
