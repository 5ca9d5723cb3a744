/*
 * Chooses the layer's rectangle from an image's header and finds where the data window falls in
 * it, by arithmetic alone. PlaceData intersects the two windows one axis at a time, giving a start
 * on each side and a shared size.
 */
#include "renderer/image_io/layer_window.h"

#include <algorithm>

namespace plinket {

LayerWindow LayerWindowOf(const OIIO::ImageSpec& header, LayerWindowChoice choice) {
  // A display size of zero or less is unusable, so the data window stands in even under kDisplay.
  if (choice == LayerWindowChoice::kData || header.full_width <= 0 || header.full_height <= 0) {
    return {header.x, header.y, header.width, header.height};
  }
  return {header.full_x, header.full_y, header.full_width, header.full_height};
}

bool DataInLayer::Whole(const LayerWindow& layer, const OIIO::ImageSpec& header) const {
  return layer.width == header.width && layer.height == header.height && layer_x == 0 &&
         layer_y == 0 && data_x == 0 && data_y == 0;
}

DataInLayer PlaceData(const OIIO::ImageSpec& header, const LayerWindow& layer) {
  // In 64 bits: a damaged header's origin may lie anywhere.
  const auto clip = [](long long data_begin, long long data_size, long long layer_begin,
                       long long layer_size, int& in_layer, int& in_data, int& size) {
    // Data from -10, 100 wide, on a layer from 0, 50 wide: begin is 0 and end 50, so in_layer is
    // 0, in_data 10 and size 50.
    const long long begin = std::max(data_begin, layer_begin);
    const long long end = std::min(data_begin + data_size, layer_begin + layer_size);
    if (end <= begin) {
      in_layer = in_data = size = 0;
      return;
    }
    in_layer = static_cast<int>(begin - layer_begin);
    in_data = static_cast<int>(begin - data_begin);
    size = static_cast<int>(end - begin);
  };
  DataInLayer placed;
  clip(header.x, header.width, layer.x, layer.width, placed.layer_x, placed.data_x, placed.width);
  clip(header.y, header.height, layer.y, layer.height, placed.layer_y, placed.data_y,
       placed.height);
  // Windows may overlap on one axis and miss on the other; clearing everything makes that plainly
  // empty.
  if (placed.width == 0 || placed.height == 0) {
    placed = DataInLayer{};
  }
  return placed;
}

}  // namespace plinket
