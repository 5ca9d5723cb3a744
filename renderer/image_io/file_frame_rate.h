// The frame rate an image file states, both ways: as the rate a run defaults to, and as the
// rate written into the frames. OpenEXR's FramesPerSecond is a ratio (24/1, 24000/1001); DPX
// holds decimals, the frame rate of the original and that of the television signal, whose
// 23.976 and 29.97 stand for the ratios 24000/1001 and 30000/1001.
#pragma once

#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <optional>
#include <string>

#include "renderer/frames/frame_rate.h"

namespace plinket {

// None when the file states no rate, or one the host's clock cannot hold.
std::optional<FrameRate> FileFrameRate(const OIIO::ImageSpec& header);

// The rate the input of a run states: the file, or a sequence's file of first_frame (without
// one, its first file on disk). None when there is no input, when it states no rate, or when it
// cannot be found or read yet: the run's read of it then says why.
std::optional<FrameRate> InputFrameRate(const std::optional<std::string>& input,
                                        std::optional<std::int64_t> first_frame);

// Puts rate into a frame's header where the format has a place for a frame rate (an EXR's
// FramesPerSecond, a DPX's frame rates) and wherever the input's header, whose attributes the
// frame keeps, stated one: a frame says the rate it was rendered at, never a stale one.
void StateFrameRate(OIIO::ImageSpec& header, const std::string& format, const FrameRate& rate);

}  // namespace plinket
