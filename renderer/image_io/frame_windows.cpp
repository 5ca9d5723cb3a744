#include "renderer/image_io/frame_windows.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <algorithm>
#include <cstdint>

#include "hostapi/visit_pixel_format.h"
#include "renderer/image_io/downsampled_pixels.h"

namespace plinket {

namespace {

// The rectangle of the world holding every pixel that is not transparent black: colour and
// alpha all 0, as the layer is around its data window.
OIIO::ROI RenderedRegion(const simhost::World& world) {
  const auto region = [&](auto depth) {
    using Depth = decltype(depth);
    const void* pixels = &world.At<typename Depth::Pixel>(0, 0);
    // The world's own rows, looked at in place and only read.
    const OIIO::ImageBuf wrapped(
        OIIO::ImageSpec(world.width(), world.height(), 4,
                        OIIO::BaseTypeFromC<typename Depth::Channel>::value),
        const_cast<void*>(pixels), OIIO::AutoStride, world.rowbytes());
    return OIIO::ImageBufAlgo::nonzero_region(wrapped);
  };
  return VisitPixelFormat(world.pixel_format(), region,
                          [&] { return region(DepthFacts<PF_PixelFloat>{}); });
}

}  // namespace

FrameWindows WindowsFor(const simhost::World& world, const FrameSource& source,
                        bool keeps_display_window) {
  FrameWindows windows;
  windows.crop_width = windows.full_width = world.width();
  windows.crop_height = windows.full_height = world.height();
  const ImageFile* image = source.image;
  if (image == nullptr) {
    return windows;
  }
  const OIIO::ImageSpec& in = image->header;
  const LayerWindow layer = source.Layer();
  const int d = source.downsample;
  windows.full_x = FloorDivide(in.full_x, d);
  windows.full_y = FloorDivide(in.full_y, d);
  // In 64 bits: with the data window as the layer, the display window is only carried along,
  // whatever a header claims.
  windows.full_width = static_cast<int>((std::int64_t{in.full_width} + d - 1) / d);
  windows.full_height = static_cast<int>((std::int64_t{in.full_height} + d - 1) / d);
  if (keeps_display_window && source.whole_layer && !PlaceData(in, layer).Whole(layer, in) &&
      world.width() > 0 && world.height() > 0) {
    const ReducedSpan columns = ReducedSpanOf(in.x - layer.x, in.width, d, layer.width);
    const ReducedSpan rows = ReducedSpanOf(in.y - layer.y, in.height, d, layer.height);
    const OIIO::ROI rendered = RenderedRegion(world);
    int left = world.width(), top = world.height(), right = 0, bottom = 0;
    if (columns.end > columns.first && rows.end > rows.first) {
      left = columns.first;
      right = columns.end;
      top = rows.first;
      bottom = rows.end;
    }
    if (rendered.defined() && rendered.npixels() > 0) {
      left = std::min(left, rendered.xbegin);
      right = std::max(right, rendered.xend);
      top = std::min(top, rendered.ybegin);
      bottom = std::max(bottom, rendered.yend);
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, static_cast<int>(world.width()));
    bottom = std::min(bottom, static_cast<int>(world.height()));
    // Nothing at all: the layer stays whole, as a file's data window cannot be empty.
    if (right > left && bottom > top) {
      windows.crop_x = left;
      windows.crop_y = top;
      windows.crop_width = right - left;
      windows.crop_height = bottom - top;
    }
  }
  windows.x = FloorDivide(layer.x, d) + source.offset_x + windows.crop_x;
  windows.y = FloorDivide(layer.y, d) + source.offset_y + windows.crop_y;
  return windows;
}

}  // namespace plinket
