/*
 * Gives the header of a file's first subimage, or an empty spec on failure.
 */
#include "renderer/image_header.h"

#include "renderer/jpeg_iptc_block.h"

namespace plinket {

OIIO::ImageSpec HeaderOf(OIIO::ImageInput& input) {
  OIIO::ImageSpec header;
  if (!input.seek_subimage(0, 0, header)) {
    return {};
  }
  return header;
}

OIIO::ImageSpec ReadHeader(const std::string& path) {
  if (!IptcBlockFaultIn(path).empty()) {
    return {};
  }
  auto input = OIIO::ImageInput::open(path);
  // Fetching the error text also clears it, so none stays pending.
  if (!input) {
    (void)OIIO::geterror();
    return {};
  }
  return HeaderOf(*input);
}

}  // namespace plinket
