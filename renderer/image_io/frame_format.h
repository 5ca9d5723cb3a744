// How frames are written, decided once per run: the file's data type, compression, tiles,
// channels, the colour conversion from the working space and the tags that go with the pixels;
// and the input a frame comes from, whose channels, parts, windows and metadata the frame
// keeps.
#pragma once

#include <OpenImageIO/color.h>
#include <OpenImageIO/imageio.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "renderer/frames/frame_rate.h"
#include "renderer/image_io/image_file.h"
#include "renderer/image_io/layer_window.h"
#include "simhost/pixels/world.h"

namespace plinket {

struct FrameFormat {
  // --data-type, else the input's where the format holds it; none: by the layer's depth and the
  // format (see frame_encode.h).
  std::optional<OIIO::TypeDesc> data_type;
  // 10 or 12 for fewer bits than data_type's own (a DPX's or TIFF's uint16 samples); 0: all.
  int bits_per_sample = 0;
  // --compression as given, NAME or NAME:QUALITY, else the input's; empty: ours for the format.
  std::string compression;
  // Tiles of this size, the input's; 0 x 0: scanlines.
  int tile_width = 0;
  int tile_height = 0;
  // The format of both the input and the frames ("dpx"), whose own attributes that describe the
  // picture the frames keep (kept_attributes.h); empty when they differ.
  std::string same_format;
  // --output-channels; empty: the input's channel set.
  std::vector<std::string> channels;
  // From the working space into the file's; null when they are the same.
  std::shared_ptr<const OIIO::ColorProcessor> to_file_space;
  // The colour space the file holds, written as its oiio:ColorSpace tag; empty: no tag.
  std::string colour_space;
  double pixel_aspect_ratio = 1.0;
  // The rate the frames were rendered at, stated where the file has a place for it.
  FrameRate rate;
  // The program's name and version and its command line, for the Software attribute.
  std::string software;
  // --passes: the rain's surface as float channels after the frame's own (EXR only).
  bool height_pass = false;
  bool normal_pass = false;
};

struct FrameSource {
  const ImageFile* image = nullptr;
  // The layer the frame was rendered from, in the input's pixels at full resolution: its display
  // window or its data window (layer_window.h).
  LayerWindow layer;
  // Where the frame's pixel 0,0 lies in the layer at the frame's resolution (a region's corner).
  int offset_x = 0;
  int offset_y = 0;
  // Whether the frame is the whole layer, not a region of it.
  bool whole_layer = true;
  // 1 at full resolution; the windows shrink with it, and extras and other parts are resampled
  // as the host resamples the layer (downsampled_pixels.h).
  int downsample = 1;
  // The surface the render handed out (simhost/run/render_call.h), of the frame's size, for
  // the passes; null when none are written.
  const simhost::World* surface = nullptr;

  // The layer, or the image's data window where none is given.
  LayerWindow Layer() const {
    return layer.width > 0 || image == nullptr
               ? layer
               : LayerWindowOf(image->header, LayerWindowChoice::kData);
  }
};

}  // namespace plinket
