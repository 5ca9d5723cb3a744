// frei0r's RGBA8888 frames against the host's layer worlds. frei0r hands straight colour in
// bytes R, G, B, A; the host's 8-bit worlds hold colour premultiplied by alpha in A, R, G, B
// order. Both ways round to nearest; a fully transparent pixel comes out black.
#pragma once

#include <cstdint>

#include "simhost/pixels/world.h"

namespace plinket_frei0r {

// An 8-bit world of width x height with the frame's colours premultiplied.
simhost::World PremultipliedWorld(const std::uint32_t* frame, int width, int height);

// The world's pixels (8-bit, width x height of the frame) made straight again into frame.
void WriteStraight(const simhost::World& world, std::uint32_t* frame);
// The same for row y alone.
void WriteStraightRow(const simhost::World& world, A_long y, std::uint32_t* frame);

}  // namespace plinket_frei0r
