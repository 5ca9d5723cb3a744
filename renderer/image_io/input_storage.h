// How an input file is stored, as the defaults of the frames made from it, each where the frames'
// format can hold it: the type of its colour channels and their bit depth (the 10 and 12 bits
// of a DPX or TIFF), its compression with the quality that goes with it, and its tiles (between
// files of one format). Whether a format holds a type and bit depth is the image library's
// answer: a picture of one pixel written in memory and read back.
#pragma once

#include <OpenImageIO/typedesc.h>

#include <optional>
#include <string>

#include "renderer/image_io/image_file.h"

namespace plinket {

struct InputStorage {
  // None: the type follows the layer's depth (frame_encode.h).
  std::optional<OIIO::TypeDesc> type;
  // 10 or 12 for samples of fewer bits than the type; 0 for the type's own.
  int bits = 0;
  // NAME or NAME:QUALITY; empty: the format's own default.
  std::string compression;
  // 0 x 0: scanlines.
  int tile_width = 0;
  int tile_height = 0;
  // The format of input and frames when it is the same one ("openexr"), else empty.
  std::string same_format;
};

// type_from_input: whether the frames take the input's type at all (not when --depth asks for
// the layer's own precision).
InputStorage StorageFor(const ImageFile& input, const std::string& output, bool type_from_input);

// Whether a file of the output's format written with this type and bit depth (0: the type's
// own) reads back with them.
bool FormatHolds(const std::string& output, OIIO::TypeDesc type, int bits);

}  // namespace plinket
