/*
 * Runs an effect's pixel function over an area of a destination world, row by row on a pool of
 * threads. The three depth-specific entry points lead into one service, which finds the call,
 * checks pixel formats and builds the progress report, then hands over to IterateWorld. That clips
 * the area and gives RowPool a function for one row. While a row runs, its thread is tied to the
 * call, so suite functions without an effect reference work inside the pixel function. An error
 * from the pixel function ends its row and is returned to the pool.
 */
#include "simhost/suites/iterate.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "simhost/core/call.h"
#include "simhost/core/call_host.h"
#include "simhost/core/current_call.h"
#include "simhost/core/service_guard.h"
#include "simhost/pixels/world.h"
#include "simhost/threads/host_code_scope.h"

namespace simhost {
namespace {

template <typename Pixel>
Pixel* PixelAt(PF_EffectWorld* world, A_long x, A_long y) {
  // Rows are stepped in bytes, since rowbytes may include padding, and only then is x added in
  // pixels. The product is formed in ptrdiff_t so that it cannot overflow A_long in a large world.
  auto* row = reinterpret_cast<char*>(world->data) +
              static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(world->rowbytes);
  return reinterpret_cast<Pixel*>(row) + x;
}

template <typename Pixel>
PF_Err IterateService(const char* service, PF_InData* in_data, A_long progress_base,
                      A_long progress_final, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                      IteratePixelFunc<Pixel> pix_fn, PF_EffectWorld* dst) {
  return Guarded([&]() -> PF_Err {
    Call* call = in_data != nullptr ? Call::FromEffectRef(in_data->effect_ref) : nullptr;
    if (call == nullptr) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    CallHost& host = call->host();
    const auto extent = [&] {
      ServiceArgs args{area != nullptr ? "area" : "whole", {progress_base, progress_final}};
      // The size is logged only when there is a destination; a null one is refused later, in
      // IterateWorld.
      if (dst != nullptr) {
        args.ints.push_back(dst->width);
        args.ints.push_back(dst->height);
      }
      return args;
    };
    return Serve(*call, service, extent, [&]() -> PF_Err {
      // Only a known format that differs from Pixel is refused, and only if the host is set to do
      // so. A null world or one of unknown format passes this check.
      for (const PF_EffectWorld* world : {src, dst}) {
        const PF_PixelFormat format =
            world != nullptr ? World::FormatOf(*world) : PF_PixelFormat_INVALID;
        if (format != PF_PixelFormat_INVALID && format != PixelFormatOf<Pixel>::value &&
            host.settings().refuse_wrong_depth) {
          return PF_Err_BAD_CALLBACK_PARAM;
        }
      }
      const RowPool::RowDone report = [&](A_long rows_done, A_long row_count) -> PF_Err {
        const HostCodeScope host_code;
        const auto current = [&] {
          // Widened to 64 bits before subtracting and multiplying, so large ranges do not
          // overflow. From base 10 to final 110 with 3 of 4 rows done this gives 10 + 100 * 3 / 4
          // = 85; the last row gives exactly the final value.
          return static_cast<A_long>(progress_base + (int64_t{progress_final} - progress_base) *
                                                         rows_done / row_count);
        };
        const auto done = [&] { return ServiceArgs{"", {current(), progress_final}}; };
        // Each report is a service of its own, so it is logged as "progress" and its result goes
        // back to the pool.
        return Serve(*call, "progress", done, [&]() -> PF_Err {
          if (call->progress_listener) {
            call->progress_listener(current(), progress_final);
          }
          return PF_Err_NONE;
        });
      };
      return IterateWorld<Pixel>(host.settings().iterator_threads, src, area, refcon, pix_fn, dst,
                                 report, call);
    });
  });
}

PF_Err Iterate8(PF_InData* in_data, A_long progress_base, A_long progress_final,
                PF_EffectWorld* src, const PF_Rect* area, void* refcon, PF_IteratePixel8Func pix_fn,
                PF_EffectWorld* dst) {
  return IterateService<PF_Pixel8>("iterate", in_data, progress_base, progress_final, src, area,
                                   refcon, pix_fn, dst);
}

PF_Err Iterate16(PF_InData* in_data, A_long progress_base, A_long progress_final,
                 PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                 PF_IteratePixel16Func pix_fn, PF_EffectWorld* dst) {
  return IterateService<PF_Pixel16>("iterate16", in_data, progress_base, progress_final, src, area,
                                    refcon, pix_fn, dst);
}

PF_Err IterateFloat(PF_InData* in_data, A_long progress_base, A_long progress_final,
                    PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                    PF_IteratePixelFloatFunc pix_fn, PF_EffectWorld* dst) {
  return IterateService<PF_PixelFloat>("iterate_float", in_data, progress_base, progress_final, src,
                                       area, refcon, pix_fn, dst);
}

const PF_iterateFloatSuite1 kIterateFloatSuite{&IterateFloat, {}};

}  // namespace

void InstallIterateCallbacks(PF_UtilCallbacks& utils) {
  utils.iterate = &Iterate8;
  utils.iterate16 = &Iterate16;
}

void RegisterIterateSuite(SuiteRegistry& registry) {
  registry.Register(kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1, &kIterateFloatSuite);
}

template <typename Pixel>
PF_Err IterateWorld(int thread_count, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                    IteratePixelFunc<Pixel> pix_fn, PF_EffectWorld* dst,
                    const RowPool::RowDone& row_done, Call* call) {
  if (dst == nullptr || pix_fn == nullptr) {
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  PF_Rect rect{0, 0, dst->width, dst->height};
  if (area != nullptr) {
    // The area is clipped to the destination, not to the source: -5 to 50 on a world 40 wide
    // becomes 0 to 40.
    rect.left = std::max(area->left, A_long{0});
    rect.top = std::max(area->top, A_long{0});
    rect.right = std::min(area->right, dst->width);
    rect.bottom = std::min(area->bottom, dst->height);
  }
  // An empty area is a success without a single pixel call. Returning here also guarantees left <
  // right, which the clamp in the row function relies on.
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    return PF_Err_NONE;
  }
  const A_long left = rect.left;
  const A_long right = rect.right;
  World* const output = call != nullptr ? call->output_world() : nullptr;
  // Rows are announced only when the destination shares its pixel memory with the call's output
  // and the area spans the full width; a narrower area would announce rows that are only partly
  // written. Data pointers are compared because the effect may pass another struct for the same
  // pixels.
  const std::function<void(const World&, A_long)>* const row_listener =
      output != nullptr && call->output_row_listener && output->def()->data == dst->data &&
              left == 0 && right == output->width()
          ? &call->output_row_listener
          : nullptr;
  const auto work = [=](A_long y) -> PF_Err {
    // Set for each row, as the row may run on a pool thread that has no current call of its own.
    const CurrentCallScope current(call);
    const EffectCodeScope effect_code;
    // The loops read only locals: after a call the compiler cannot see into, anything in memory
    // (the closure's copies too) would be read again for every pixel.
    const IteratePixelFunc<Pixel> function = pix_fn;
    void* const data = refcon;
    const A_long end = right;
    Pixel* out = PixelAt<Pixel>(dst, 0, y);
    // The pixels left of source_end have a source pixel, those from it on have none.
    const bool has_source_row = src != nullptr && y < src->height;
    Pixel* in = has_source_row ? PixelAt<Pixel>(src, 0, y) : nullptr;
    // With columns 2 to 10 and a source 6 wide, source_end is 6: columns 2 to 5 get a source
    // pixel, 6 to 9 get null. A source only 1 wide clamps to 2, so the first loop does not run.
    const A_long source_end = in != nullptr ? std::clamp(src->width, left, end) : left;
    A_long x = left;
    for (; x < source_end; ++x) {
      const PF_Err err = function(data, x, y, in + x, out + x);
      if (err != PF_Err_NONE) {
        return err;
      }
    }
    for (; x < end; ++x) {
      const PF_Err err = function(data, x, y, nullptr, out + x);
      if (err != PF_Err_NONE) {
        return err;
      }
    }
    // Reached only when the whole row succeeded. The listener is host code, so the effect scope is
    // interrupted while it runs.
    if (row_listener != nullptr) {
      const HostCodeScope host_code;
      (*row_listener)(*output, y);
    }
    return PF_Err_NONE;
  };
  return RowPool::Run(thread_count, rect.top, rect.bottom - rect.top, work, row_done);
}

// The template's body is in this source file, so other units can link only to the depths
// instantiated here.
template PF_Err IterateWorld<PF_Pixel8>(int, PF_EffectWorld*, const PF_Rect*, void*,
                                        IteratePixelFunc<PF_Pixel8>, PF_EffectWorld*,
                                        const RowPool::RowDone&, Call*);
template PF_Err IterateWorld<PF_Pixel16>(int, PF_EffectWorld*, const PF_Rect*, void*,
                                         IteratePixelFunc<PF_Pixel16>, PF_EffectWorld*,
                                         const RowPool::RowDone&, Call*);
template PF_Err IterateWorld<PF_PixelFloat>(int, PF_EffectWorld*, const PF_Rect*, void*,
                                            IteratePixelFunc<PF_PixelFloat>, PF_EffectWorld*,
                                            const RowPool::RowDone&, Call*);

}  // namespace simhost
