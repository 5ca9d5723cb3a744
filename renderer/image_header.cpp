/*
 * Reads the header by seeking to the first image; a failed open or seek gives a
 * default-constructed header instead of throwing.
 */
#include "renderer/image_header.h"

namespace plinket {

OIIO::ImageSpec HeaderOf(OIIO::ImageInput& input) {
  OIIO::ImageSpec header;
  if (!input.seek_subimage(0, 0, header)) {
    return {};
  }
  return header;
}

OIIO::ImageSpec ReadHeader(const std::string& path) {
  auto input = OIIO::ImageInput::open(path);
  if (!input) {
    (void)OIIO::geterror();
    return {};
  }
  return HeaderOf(*input);
}

}  // namespace plinket
