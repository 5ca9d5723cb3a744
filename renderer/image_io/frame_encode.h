// Frames into file bytes, encoded in memory through OpenImageIO (where a write cannot fail
// part-way). The format comes from the extension: any format the library writes that takes
// its output through an I/O proxy. The data type is the one asked for (--data-type, or the
// input's where the format holds it: input_storage.h), else follows the layer's depth:
//   8-bit layer   -> 8-bit files; EXR half (which holds every v / 255 exactly enough to round
//                    back to v);
//   16-bit layer  -> 16-bit files with 0..32768 written as 0..65535; EXR float;
//   float layer   -> float files; formats without float get 16 bits (PNG) or 8 (JPEG),
//                    clamped to 0..1.
// The channels are the input's (grey stays grey, RGB stays RGB, alpha where the input has it,
// extra channels unchanged where the format holds more than four; in an EXR each in its place
// and under its name), or --output-channels. An EXR's other parts follow the rendered one.
#pragma once

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <string>
#include <vector>

#include "renderer/image_io/frame_format.h"
#include "simhost/pixels/world.h"

namespace plinket {

struct OutputChannel {
  enum Kind { kRed, kGreen, kBlue, kAlpha, kGrey, kExtra };
  Kind kind = kRed;
  // kExtra: the channel's index in the input.
  int input_channel = -1;
  std::string name;
};

struct OutputPlan {
  std::vector<OutputChannel> channels;
  OIIO::TypeDesc type;
  // One line each for what the format cannot hold (alpha in JPEG, extras in PNG).
  std::vector<std::string> notes;
};

// Whether the extension names a format frames can be written in.
bool IsWritableExtension(const std::string& path);

// The file's channels and type for a layer of this pixel format; throws UsageError for an
// --output-channels name that is neither R, G, B, A, Y nor one of the input's channels.
OutputPlan PlanOutput(const std::string& path, PF_PixelFormat layer, const FrameFormat& format,
                      const FrameSource& source);

// World as a file of path's format, written to sink as the image library makes its bytes, which
// the library takes to be written whole (a sink keeps its own failures); throws RunError naming
// path when the image library fails.
void EncodeFrame(const simhost::World& world, const std::string& path,
                 OIIO::Filesystem::IOProxy& sink, const FrameFormat& format = {},
                 const FrameSource& source = {});

// The same into memory: the file's bytes.
std::vector<unsigned char> EncodeFrame(const simhost::World& world, const std::string& path,
                                       const FrameFormat& format = {},
                                       const FrameSource& source = {});

}  // namespace plinket
