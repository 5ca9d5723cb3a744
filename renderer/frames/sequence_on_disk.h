// The frames a numbered input sequence has on disk, for a run that names no frames: every file
// in the pattern's folder whose name the pattern writes for some frame number, first to last.
// A sequence with a hole in it is refused, naming the first missing frame, since the layer
// would otherwise jump over it.
#pragma once

#include <string>

#include "renderer/frames/frame_pattern.h"
#include "renderer/frames/frame_range.h"

namespace plinket {

// Throws RunError when the folder holds no frame of the pattern or one is missing between the
// first and the last, UsageError when the field lies in a folder's name (which cannot be
// listed: --frames must say which frames).
FrameRange FramesOnDisk(const FramePattern& pattern);

}  // namespace plinket
