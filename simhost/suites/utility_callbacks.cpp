#include "simhost/suites/utility_callbacks.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "hostapi/visit_pixel_format.h"
#include "simhost/core/call.h"
#include "simhost/core/service_guard.h"
#include "simhost/pixels/convert_pixel.h"
#include "simhost/pixels/world.h"
#include "simhost/threads/worker_pool.h"

namespace simhost {
namespace {

std::string RectText(const PF_Rect* rect) {
  if (rect == nullptr) {
    return "whole";
  }
  return std::to_string(rect->left) + "," + std::to_string(rect->top) + "," +
         std::to_string(rect->right) + "," + std::to_string(rect->bottom);
}

// The part of rect (null: all) that lies inside a world of width x height.
PF_Rect Clip(const PF_Rect* rect, A_long width, A_long height) {
  PF_Rect clipped{0, 0, width, height};
  if (rect != nullptr) {
    clipped.left = std::clamp(rect->left, A_long{0}, width);
    clipped.top = std::clamp(rect->top, A_long{0}, height);
    clipped.right = std::clamp(rect->right, clipped.left, width);
    clipped.bottom = std::clamp(rect->bottom, clipped.top, height);
  }
  return clipped;
}

unsigned char* PixelAddress(PF_EffectWorld& world, A_long x, A_long y, std::size_t pixel_size) {
  return reinterpret_cast<unsigned char*>(world.data) +
         static_cast<std::ptrdiff_t>(y) * world.rowbytes +
         static_cast<std::ptrdiff_t>(x) * static_cast<std::ptrdiff_t>(pixel_size);
}

// Below this a copy or fill is cheaper on one thread than handed out in bands.
constexpr std::size_t kParallelCopyBytes = std::size_t{1} << 22;
constexpr std::size_t kCopyBandBytes = std::size_t{1} << 18;

bool Overlap(const unsigned char* a_begin, const unsigned char* a_end, const unsigned char* b_begin,
             const unsigned char* b_end) {
  const std::less<const unsigned char*> before;
  return before(a_begin, b_end) && before(b_begin, a_end);
}

// Calls rows(first, end) for the rows top..bottom - 1 of row_bytes each: all at once when they
// are few bytes, else in bands of rows on the host's threads.
template <typename Rows>
void RowsInBands(A_long top, A_long bottom, std::size_t row_bytes, const Rows& rows) {
  const auto count = static_cast<std::size_t>(std::max<A_long>(bottom - top, 0));
  if (count * row_bytes < kParallelCopyBytes) {
    rows(top, bottom);
    return;
  }
  const std::size_t band = std::max<std::size_t>(kCopyBandBytes / row_bytes, 1);
  ForEachPiece((count + band - 1) / band, [&](std::size_t piece) {
    const auto first = static_cast<A_long>(top + piece * band);
    rows(first, static_cast<A_long>(std::min<std::size_t>(first + band, bottom)));
  });
}

// A colour whose bytes are all alike (transparent black among them) is set a row at a time.
template <typename Pixel>
void FillRect(PF_EffectWorld& world, const PF_Rect& rect, const Pixel& value) {
  unsigned char bytes[sizeof(Pixel)];
  std::memcpy(bytes, &value, sizeof bytes);
  const bool uniform = std::all_of(bytes, bytes + sizeof bytes,
                                   [&](unsigned char byte) { return byte == bytes[0]; });
  const std::size_t row_bytes = static_cast<std::size_t>(rect.right - rect.left) * sizeof(Pixel);
  RowsInBands(rect.top, rect.bottom, row_bytes, [&](A_long first, A_long end) {
    for (A_long y = first; y < end; ++y) {
      Pixel* row = reinterpret_cast<Pixel*>(PixelAddress(world, 0, y, sizeof(Pixel)));
      if (uniform) {
        std::memset(row + rect.left, bytes[0], row_bytes);
      } else {
        std::fill(row + rect.left, row + rect.right, value);
      }
    }
  });
}

PF_Err Fill(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* dst_rect,
            PF_EffectWorld* world) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    const PF_Pixel8 c = color != nullptr ? *color : PF_Pixel8{0, 0, 0, 0};
    const auto where = [&] {
      return ServiceArgs{RectText(dst_rect), {c.alpha, c.red, c.green, c.blue}};
    };
    return Serve(*call, "fill", where, [&]() -> PF_Err {
      if (world == nullptr || world->data == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      const PF_Rect rect = Clip(dst_rect, world->width, world->height);
      // The colour at the world's depth, converted as the host converts a layer.
      return VisitPixelFormat(
          World::FormatOf(*world),
          [&](auto depth) -> PF_Err {
            FillRect(*world, rect, ConvertPixel<typename decltype(depth)::Pixel>(c));
            return PF_Err_NONE;
          },
          []() -> PF_Err { return PF_Err_BAD_CALLBACK_PARAM; });
    });
  });
}

// Copies src_r (null: all of src) so that its top-left lands on dst_r's top-left (null: the
// origin of dst), clipped to dst. No scaling and no depth conversion.
PF_Err Copy(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r,
            PF_Rect* dst_r) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    const auto where = [&] { return ServiceArgs{RectText(src_r) + " to " + RectText(dst_r), {}}; };
    return Serve(*call, "copy", where, [&]() -> PF_Err {
      if (src == nullptr || dst == nullptr || src->data == nullptr || dst->data == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      const PF_PixelFormat format = World::FormatOf(*src);
      if (format == PF_PixelFormat_INVALID || format != World::FormatOf(*dst)) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      const std::size_t pixel_size = World::PixelSize(format);
      const PF_Rect from = Clip(src_r, src->width, src->height);
      const A_long to_x = dst_r != nullptr ? dst_r->left : 0;
      const A_long to_y = dst_r != nullptr ? dst_r->top : 0;
      const PF_Rect to{to_x, to_y, to_x + (from.right - from.left),
                       to_y + (from.bottom - from.top)};
      const PF_Rect inside = Clip(&to, dst->width, dst->height);
      const std::size_t row_bytes =
          static_cast<std::size_t>(inside.right - inside.left) * pixel_size;
      const A_long sx = from.left + (inside.left - to.left);
      const auto source_row = [&](A_long y) {
        return PixelAddress(*src, sx, from.top + (y - to.top), pixel_size);
      };
      const auto copy_rows = [&](A_long first, A_long end) {
        for (A_long y = first; y < end; ++y) {
          std::memmove(PixelAddress(*dst, inside.left, y, pixel_size), source_row(y), row_bytes);
        }
      };
      // A large copy between two worlds goes in bands of rows on the host's threads; one
      // within a world keeps its order, row after row.
      if (inside.bottom > inside.top &&
          Overlap(source_row(inside.top), source_row(inside.bottom - 1) + row_bytes,
                  PixelAddress(*dst, inside.left, inside.top, pixel_size),
                  PixelAddress(*dst, inside.left, inside.bottom - 1, pixel_size) + row_bytes)) {
        copy_rows(inside.top, inside.bottom);
        return PF_Err_NONE;
      }
      RowsInBands(inside.top, inside.bottom, row_bytes, copy_rows);
      return PF_Err_NONE;
    });
  });
}

}  // namespace

void InstallWorldCallbacks(PF_UtilCallbacks& utils) {
  utils.copy = &Copy;
  utils.fill = &Fill;
}

}  // namespace simhost
