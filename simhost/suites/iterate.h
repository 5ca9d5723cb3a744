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
//
// The iterators are host services ("iterate", "iterate16", "iterate_float"); each row's progress
// report is a "progress" service call, so a test interrupts an iteration by failing one of those
// with PF_Interrupt_CANCEL. A world of another depth than the iterator's is
// PF_Err_BAD_CALLBACK_PARAM.
#pragma once

#include "hostapi/pf_entry.h"
#include "simhost/threads/row_pool.h"

namespace simhost {

class Call;
class SuiteRegistry;

// Puts iterate and iterate16 into the host's utility callbacks.
void InstallIterateCallbacks(PF_UtilCallbacks& utils);
// Registers "PF iterateFloat Suite" version 1.
void RegisterIterateSuite(SuiteRegistry& registry);

template <typename Pixel>
using IteratePixelFunc = PF_Err (*)(void* refcon, A_long x, A_long y, Pixel* in, Pixel* out);

// The iteration itself, apart from the service: a null dst or routine is
// PF_Err_BAD_CALLBACK_PARAM; row_done, if set, is told after each row as RowPool describes. The
// routine runs as effect code with call as the thread's current call (null outside a host).
template <typename Pixel>
PF_Err IterateWorld(int thread_count, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                    IteratePixelFunc<Pixel> pix_fn, PF_EffectWorld* dst,
                    const RowPool::RowDone& row_done, Call* call = nullptr);

}  // namespace simhost
