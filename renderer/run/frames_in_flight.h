// How many frames a run renders at once, and how many it writes at once, when the command line
// leaves it to the run: as many as keep the cores busy, but no more than a memory budget holds.
// A frame in flight holds its output and its height field while it renders, and its output
// while it is written; the layer's frame is held beside them. Large frames are few at once, and
// the writes, which set the pace of large frames, take what the budget leaves.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plinket {

struct FramesInFlight {
  int rendering = 1;
  int writing = 1;
};

// The budget of a run's frames: a gibibyte, or a quarter of the machine's memory when that is
// less.
std::size_t FrameMemoryBudget();

// For frames of frame_bytes each (the output world's), cores_cap frames at most of either kind
// (the run's share of the cores), frame_count frames in all, and a writer that takes strips of
// rows (row_writer.h) or not.
FramesInFlight ChooseFramesInFlight(std::size_t frame_bytes, int cores_cap,
                                    std::int64_t frame_count, bool strip_writer,
                                    std::size_t budget = FrameMemoryBudget());

}  // namespace plinket
