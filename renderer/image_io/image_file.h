// An image as read from a file (or drawn by the test card), before it becomes a layer: its
// pixels at the file's own type, packed in the file's channel order over its data window, and
// the file's full description (channel names and types, windows, metadata), with the other
// parts of a multi-part EXR as the file holds them. Which channels are colour, alpha and extras
// (depth, ids) is decided once, by name, when the file is read.
#pragma once

#include <OpenImageIO/imageio.h>

#include <string>
#include <vector>

#include "renderer/image_io/pixel_depth.h"

namespace plinket {

struct ChannelLayout {
  // Indices of red, green and blue among the file's channels; all three the same for grey.
  int colour[3] = {0, 0, 0};
  bool grey = false;
  // -1: none, the image is opaque.
  int alpha = -1;
  // Every other channel, in file order; written back unchanged where the format holds them.
  std::vector<int> extras;
  // Whether colour and alpha were found by their place, the names saying nothing (TGA's reader
  // calls grey and alpha "R, G"); a frame then names them itself.
  bool by_position = false;
};

// A part of a multi-part file that is not rendered, written into the frames as it is.
struct ImagePart {
  // The part's own description: channels and their types, windows, attributes.
  OIIO::ImageSpec header;
  // Its data window's pixels, each channel at its own type (header.channelformats).
  std::vector<unsigned char> pixels;
};

struct ImageFile {
  OIIO::ImageSpec header;
  // Each channel's type in the file, where header.format, the pixels' one type, is the widest
  // of them (EXR may mix half and float); empty when all are header.format.
  std::vector<OIIO::TypeDesc> channel_types;
  // The reader's name ("openexr", "png", ...); empty for the test card.
  std::string format;
  ChannelLayout channels;
  // The depth the image came in at: 8 for 8-bit files, 16 for 16-bit, float for the rest.
  PixelDepth native_depth = PixelDepth::k8;
  // The colour space the pixels are in: the file's tag, or the format's convention.
  std::string colour_space;
  // header.width x header.height pixels of header.nchannels channels of header.format, colour
  // premultiplied by alpha (as OpenImageIO delivers it), 0..1 for full range.
  std::vector<unsigned char> pixels;
  // An EXR's other parts, in the file's order; and the names of those that cannot be passed
  // through (deep parts, whose samples no frame holds).
  std::vector<ImagePart> parts;
  std::vector<std::string> parts_not_read;

  OIIO::TypeDesc ChannelType(int channel) const {
    return channel_types.empty() ? header.format : channel_types[static_cast<std::size_t>(channel)];
  }
  int width() const { return header.width; }
  int height() const { return header.height; }
  const unsigned char* Row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * header.scanline_bytes();
  }
};

}  // namespace plinket
