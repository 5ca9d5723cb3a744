// The yardstick `plinket bench` measures a frame against: the time one thread takes to copy a
// frame's bytes from one buffer to another, both already in memory, the least that any host
// must spend on a frame it hands on.
#pragma once

#include <cstddef>

namespace plinket {

// The median of several copies of bytes, in milliseconds.
double CopyMilliseconds(std::size_t bytes);

}  // namespace plinket
