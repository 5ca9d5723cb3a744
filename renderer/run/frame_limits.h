// The least a bench run's frame must spend, measured in the same run so that the frame's time
// is read against this machine as it is now: the bytes it must move (its input read, its height
// field written and read, its output written) at the rate all the threads copy through memory,
// and the host calls it must make (each kind counted in a pass of its own, apart from the timed
// frames, and timed on its own with the arguments the frames gave it), spread over the threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/run/prepared_run.h"

namespace plinket {

// A frame's bytes: its input, its height field (a float a pixel) twice and its output, at the
// run's depth and output size.
double FrameFloorBytes(const PreparedRun& run);

struct CallKind {
  // The host's name of the call ("sin", "sqrt", "pow", "subpixel_sample", ...).
  std::string name;
  // Calls a frame, the mean of the frames counted.
  double calls = 0;
  // The time of one call on one thread, in nanoseconds.
  double nanoseconds = 0;
};

struct CallFloor {
  std::vector<std::int64_t> frames_counted;
  std::vector<CallKind> kinds;
  // The time of a frame's calls, one after the other on one thread.
  double OneThreadMilliseconds() const;
};

// Counts the maths and sampler calls of a few of the run's frames (its first, middle and last,
// or for frames above 8 million pixels the middle one, rendered once more after the timed ones)
// and times each kind on its own on one thread.
CallFloor MeasureCallFloor(PreparedRun& run);

}  // namespace plinket
