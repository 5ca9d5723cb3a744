// The simulated host's sampling suites: "PF Sampling8 Suite", "PF Sampling16 Suite" and
// "PF SamplingFloat Suite", version 1, entries in the order nearest, subpixel, area.
//
// The contract: positions are 16.16 in the source world's (params->src) pixel grid, pixel (i, j)
// centred on the integer coordinate (i, j); a pixel outside the world counts as transparent
// black (all four channels 0). The subpixel sample is the bilinear blend of the four pixels
// around the position, its fractions taken from the low 16 bits; the area sample is the average
// over the box of half-widths x_radius, y_radius (16.16) around the position, each source pixel
// weighted by the area of its unit square inside the box (the block's area field is not read:
// the box's own area is the divisor). Both are computed in double and, for 8 and 16 bits,
// rounded to nearest (halves up) and clamped to the depth's range; float is not clamped. The
// other fields of the block (edge behaviour, masks, compositing) are ignored. A null block,
// source world or destination, or a source world of another depth, is PF_Err_BAD_CALLBACK_PARAM.
// sample_kernels.h has the arithmetic.
//
// Every call is a host service named after its entry ("nn_sample", "subpixel_sample16",
// "area_sample_float", ...) with the position as its arguments, so a test can fail the k-th one.
// While no instrument attached to the host watches calls, a sample skips the bookkeeping and the
// guard around host code entirely.
#pragma once

#include "simhost/core/suite_registry.h"

namespace simhost {

void RegisterSamplingSuites(SuiteRegistry& registry);

}  // namespace simhost
