#include "renderer/image_io/image_header.h"

#include <exception>
#include <new>

#include "renderer/image_io/image_open.h"

namespace plinket {

OIIO::ImageSpec HeaderOf(OIIO::ImageInput& input) {
  OIIO::ImageSpec header;
  if (!input.seek_subimage(0, 0, header)) {
    return {};
  }
  return header;
}

OIIO::ImageSpec ReadHeader(const std::string& path) {
  try {
    std::string why;
    auto input = OpenImageInput(path, why);
    if (!input) {
      return {};
    }
    return HeaderOf(*input);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return {};  // a reader that throws for a damaged file (as the GIF reader may)
  }
}

}  // namespace plinket
