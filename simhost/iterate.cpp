/*
 * Runs a per-pixel routine over a clipped rectangle of the destination. IterateWorld checks its
 * arguments, clips the area and wraps one row's loop in a function that RowPool runs for each row.
 * That function keeps no state between rows, which lets rows run on different threads.
 */
#include "simhost/iterate.h"

#include <algorithm>
#include <cstddef>

namespace simhost {
namespace {

template <typename Pixel>
Pixel* PixelAt(PF_EffectWorld* world, A_long x, A_long y) {
  // Rows are rowbytes apart, which may exceed width times pixel size, so the step is in bytes.
  // Widening before the multiplication avoids 32-bit overflow.
  auto* row = reinterpret_cast<char*>(world->data) +
              static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(world->rowbytes);
  return reinterpret_cast<Pixel*>(row) + x;
}

}  // namespace

template <typename Pixel>
PF_Err IterateWorld(int thread_count, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                    IteratePixelFunc<Pixel> pix_fn, PF_EffectWorld* dst,
                    const RowPool::RowDone& row_done) {
  if (dst == nullptr || pix_fn == nullptr) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  PF_Rect rect{0, 0, dst->width, dst->height};
  if (area != nullptr) {
    // On a world 16 wide, an area from -5 to 20 becomes 0 to 16.
    rect.left = std::max(area->left, A_long{0});
    rect.top = std::max(area->top, A_long{0});
    rect.right = std::min(area->right, dst->width);
    rect.bottom = std::min(area->bottom, dst->height);
  }
  // An empty area counts as success, and neither the routine nor row_done is called.
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    return PF_Err_NONE;
  }
  const auto work = [&](A_long y) -> PF_Err {
    Pixel* out = PixelAt<Pixel>(dst, 0, y);
    const bool has_source_row = src != nullptr && y < src->height;
    Pixel* in = has_source_row ? PixelAt<Pixel>(src, 0, y) : nullptr;
    for (A_long x = rect.left; x < rect.right; ++x) {
      Pixel* in_pixel = in != nullptr && x < src->width ? in + x : nullptr;
      const PF_Err err = pix_fn(refcon, x, y, in_pixel, out + x);
      if (err != PF_Err_NONE) {
        return err;
      }
    }
    return PF_Err_NONE;
  };
  return RowPool::Run(thread_count, rect.top, rect.bottom - rect.top, work, row_done);
}

// The template's body is visible only here, so each pixel type callers use must be instantiated
// explicitly.
template PF_Err IterateWorld<PF_Pixel8>(int, PF_EffectWorld*, const PF_Rect*, void*,
                                        IteratePixelFunc<PF_Pixel8>, PF_EffectWorld*,
                                        const RowPool::RowDone&);
template PF_Err IterateWorld<PF_Pixel16>(int, PF_EffectWorld*, const PF_Rect*, void*,
                                         IteratePixelFunc<PF_Pixel16>, PF_EffectWorld*,
                                         const RowPool::RowDone&);
template PF_Err IterateWorld<PF_PixelFloat>(int, PF_EffectWorld*, const PF_Rect*, void*,
                                            IteratePixelFunc<PF_PixelFloat>, PF_EffectWorld*,
                                            const RowPool::RowDone&);

}  // namespace simhost
