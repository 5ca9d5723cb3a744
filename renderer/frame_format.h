// How frames are written, decided once per run: the file's data type, compression, channels,
// the colour conversion from the working space and the tags that go with the pixels; and the
// input a frame comes from, whose channel set, extra channels, windows and metadata the frame
// keeps.
#pragma once

#include <OpenImageIO/color.h>
#include <OpenImageIO/imageio.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "renderer/frame_rate.h"
#include "renderer/image_file.h"

namespace plinket {

struct FrameFormat {
  // --data-type; none: by the layer's depth and the format (see frame_encode.h).
  std::optional<OIIO::TypeDesc> data_type;
  // --compression as given, NAME or NAME:QUALITY; empty: ours for the format.
  std::string compression;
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
};

struct FrameSource {
  const ImageFile* image = nullptr;
  // Where the frame's pixel 0,0 lies in the input's pixels (a region's corner).
  int offset_x = 0;
  int offset_y = 0;
  // 1 at full resolution; the windows shrink with it, and extras pass only at 1.
  int downsample = 1;
};

}  // namespace plinket
