// The yardsticks `plinket bench` measures a frame against: the time one thread takes to copy a
// frame's bytes from one buffer to another, both already in memory, the least that any host
// must spend on a frame it hands on; and the rate at which all the threads together move bytes
// through memory, from which the least time a frame's bytes take follows.
#pragma once

#include <cstddef>

namespace plinket {

// The median of several copies of bytes, in milliseconds.
double CopyMilliseconds(std::size_t bytes);

// Bytes moved (read and written, each counted) per second by threads copying between two
// buffers far larger than the caches, each thread its own slice: the median of several copies.
double ParallelCopyBytesPerSecond(int threads);

}  // namespace plinket
