// Which channels a frame's file gets, and their type. The data type is the one asked for
// (--data-type, or the input's where the format holds it: input_storage.h), else follows the
// layer's depth:
//   8-bit layer   -> 8-bit files; EXR half (which holds every v / 255 exactly enough to round
//                    back to v);
//   16-bit layer  -> 16-bit files with 0..32768 written as 0..65535; EXR float;
//   float layer   -> float files; formats without float get 16 bits (PNG) or 8 (JPEG),
//                    clamped to 0..1.
// The channels are the input's (grey stays grey, RGB stays RGB, alpha where the input has it,
// extra channels unchanged where the format holds more than four; in an EXR each in its place
// and under its name), or --output-channels.
#pragma once

#include <OpenImageIO/imageio.h>

#include <memory>
#include <string>
#include <vector>

#include "hostapi/pf_world.h"
#include "renderer/image_io/frame_format.h"

namespace plinket {

struct OutputChannel {
  // kHeight and kNormalX .. kNormalZ: the rain's passes, from the render's surface.
  enum Kind { kRed, kGreen, kBlue, kAlpha, kGrey, kExtra, kHeight, kNormalX, kNormalY, kNormalZ };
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

// The image library's writer for a frame file of this name, by its extension; null where it has
// none, and for HEIF, whose writer reads past the end of the pixels it is given (seen under
// ASan).
std::unique_ptr<OIIO::ImageOutput> FrameWriterFor(const std::string& path);

// Whether a writer's format (its format_name()) is EXR, which keeps every channel under its
// name and in its place, and the other parts of a multi-part file.
bool IsExr(const std::string& format);

// Whether the extension names a format frames can be written in.
bool IsWritableExtension(const std::string& path);

// Whether the channel is one of the rain's passes, always written as float.
bool IsPass(OutputChannel::Kind kind);

// The file's channels and type for a layer of this pixel format, the passes last; throws
// UsageError for an --output-channels name that is neither R, G, B, A, Y nor one of the input's
// channels, and for passes in a format that keeps no channel names.
OutputPlan PlanOutput(const std::string& path, PF_PixelFormat layer, const FrameFormat& format,
                      const FrameSource& source);

}  // namespace plinket
