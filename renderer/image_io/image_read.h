// Reading image files through OpenImageIO: any format it knows, at the file's own type, with
// colour and alpha found by channel name (R, G, B, A, and Y for grey) or picked by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/image_io/image_file.h"

namespace plinket {

// The channels to take as colour (and alpha), by name: 1 (grey), 2 (grey, alpha), 3 (RGB) or
// 4 (RGBA); empty: found by name.
using ChannelPick = std::vector<std::string>;

// The largest layer side the host takes (its own limit, within what 16.16 sample positions,
// which reach 32767, carry), and the default limit on an input's pixels, which keeps a render's
// memory bounded.
inline constexpr int kMaxLayerSide = 30000;
inline constexpr std::int64_t kDefaultMaxPixels = 50'000'000;

// Throws RunError naming the path when the file is missing, unreadable (a reader's throw and
// running out of memory while reading included), or lacks a picked channel, or when its header
// claims a side above kMaxLayerSide or more than max_pixels pixels; both are found before any
// pixel is read or any room is made for them.
ImageFile ReadImageFile(const std::string& path, const ChannelPick& pick = {},
                        std::int64_t max_pixels = kDefaultMaxPixels);

// Throws RunError naming path when a layer of this size passes the host's limit on a side or
// max_pixels; what says what has the size ("is", "has a display window of").
void CheckLayerSize(const std::string& path, int width, int height, std::int64_t max_pixels,
                    const std::string& what);

// A part of a file as a message names it: "\"depth\"", or "part 2" for one without a name.
std::string PartName(const OIIO::ImageSpec& header, int part);

// The layout of a file's channels: by pick when given (throws RunError for a name the file does
// not have), else by name, else by position (one channel grey, two grey and alpha, three RGB,
// four or more RGB then alpha). Every index lies within header.nchannels.
ChannelLayout FindChannels(const OIIO::ImageSpec& header, const ChannelPick& pick = {});

}  // namespace plinket
