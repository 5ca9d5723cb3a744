// The arithmetic behind the simulated host's sampling suites, apart from the suites themselves so
// it can be checked on its own. Positions and radii are 16.16 fixed point in the source world's
// pixel grid, where pixel (i, j) is centred on the integer coordinate (i, j); a pixel outside the
// world is transparent black. Weights are computed in double; 8- and 16-bit results are rounded
// to nearest (halves up) and clamped to the depth's range, float results are not clamped.
#pragma once

#include "hostapi/pf_entry.h"

namespace simhost {

// The pixel whose unit square holds the position (a position on a shared edge goes right/down).
template <typename Pixel>
Pixel SampleNearest(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y);

// The bilinear blend of the four pixels around the position, fractions from the low 16 bits.
template <typename Pixel>
Pixel SampleSubpixel(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y);

// The average over the box of half-widths x_radius, y_radius around the position, each pixel
// weighted by the area of its unit square inside the box. The box's own area is the divisor, so
// parts of the box outside the world darken the result. A radius of 0 (or less) in one direction
// samples that direction at the point, the pixel whose square holds it.
template <typename Pixel>
Pixel SampleArea(const PF_EffectWorld& src, PF_Fixed x, PF_Fixed y, PF_Fixed x_radius,
                 PF_Fixed y_radius);

}  // namespace simhost
