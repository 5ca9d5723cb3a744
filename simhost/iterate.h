// The simulated host's pixel iterators: in_data->utils->iterate (8 bits), iterate16 (16 bits)
// and "PF iterateFloat Suite" version 1 (float). Each calls the effect's per-pixel routine once
// for every pixel of the destination world, or of the given area (a rectangle in the
// destination's pixel grid, right and bottom exclusive, clipped to the world), handing it the
// column and row of the pixel in that grid, the source pixel at the same place (null without a
// source world or outside it) and the destination pixel. Rows are shared among the host's
// iterator threads (a host setting; 1 runs everything on the calling thread, with the same
// pixels). After each row the host reports progress from progress_base towards progress_final;
// a routine's non-zero result, or a non-zero progress result (the user interrupting), stops the
// iteration, and the iterator hands back the result of the lowest row that stopped it.
#pragma once

#include "hostapi/pf_entry.h"
#include "simhost/row_pool.h"

namespace simhost {

class Host;

template <typename Pixel>
using IteratePixelFunc = PF_Err (*)(void* refcon, A_long x, A_long y, Pixel* in, Pixel* out);

// The iteration itself, without the host's call records: a null dst or routine is
// PF_Err_BAD_CALLBACK_PARAM; row_done, if set, is told after each row as RowPool describes.
template <typename Pixel>
PF_Err IterateWorld(int thread_count, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                    IteratePixelFunc<Pixel> pix_fn, PF_EffectWorld* dst,
                    const RowPool::RowDone& row_done);

}  // namespace simhost
