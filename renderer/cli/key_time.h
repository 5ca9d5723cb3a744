// A keyframe's time as typed in --key: seconds from time 0 ("1.5", "-0.5") or a frame number
// with the suffix f ("1001f", "-3f"), which lands exactly on that frame's host time whatever
// the rate (29.97 fps has no whole number of frames per second).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "renderer/frames/frame_rate.h"

namespace plinket {

struct KeyTime {
  double amount = 0;
  bool in_frames = false;

  // The time in units of the host's clock at rate, rounded to the nearest unit.
  double HostUnits(const FrameRate& rate) const;
  // "1.5 s" or "frame 1001".
  std::string Describe() const;
};

// No value for anything but a finite number with an optional suffix f.
std::optional<KeyTime> ParseKeyTime(std::string_view text);

}  // namespace plinket
