// The bilinear blend of an 8- or 16-bit sample's four taps in whole numbers, the four channels
// side by side in SSE2 lanes, for the samplers' kernels; on a processor without SSE2 they take
// the sum in doubles instead.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "hostapi/pf_world.h"

// x86-64 always has SSE2.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define PLINKET_SAMPLE_LANES 1
#else
#define PLINKET_SAMPLE_LANES 0
#endif

namespace simhost::sample_kernels_detail {

#if PLINKET_SAMPLE_LANES
// The four-tap blend of an integer depth in whole numbers, the four channels side by side. With
// fractions fx, fy in 1/65536 the sum's weights are (65536 - fx)(65536 - fy) / 2^32 and so on,
// each exact in a double, as is every product with a channel (below 2^48) and every partial sum
// (below 2^50): the sum is exactly n / 2^32 for a whole number n whatever the order of its
// additions, and rounding it halves up is (n + 2^31) >> 32. The taps to the right are
// top[right] and bottom[right], bottom is the row below (top itself when there is none).
template <typename Pixel>
inline Pixel BlendWhole(const Pixel* top, const Pixel* bottom, bool right, bool below,
                        std::uint32_t fx, std::uint32_t fy) {
  // A weight of 65536 does not fit the 16 bits of a lane: a direction without a second tap
  // takes its one pixel twice, with weight one half each.
  fx = right ? fx : 32768;
  fy = below ? fy : 32768;
  __m128i left_taps, right_taps;  // channels of the left taps (top, bottom) and the right ones
  if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
    const auto load = [](const PF_Pixel8* p) {
      std::int32_t bits;
      std::memcpy(&bits, p, sizeof bits);
      return _mm_cvtsi32_si128(bits);
    };
    const __m128i zero = _mm_setzero_si128();
    left_taps = _mm_unpacklo_epi8(_mm_unpacklo_epi32(load(top), load(bottom)), zero);
    right_taps =
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(load(top + right), load(bottom + right)), zero);
  } else {
    const auto load = [](const PF_Pixel16* p) {
      return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    };
    left_taps = _mm_unpacklo_epi64(load(top), load(bottom));
    right_taps = _mm_unpacklo_epi64(load(top + right), load(bottom + right));
  }
  // Each row's sum (65536 - fx) * left + fx * right, below 2^32, as 32-bit lanes.
  const __m128i w_left = _mm_set1_epi16(static_cast<short>(65536 - fx));
  const __m128i w_right = _mm_set1_epi16(static_cast<short>(fx));
  const __m128i left_low = _mm_mullo_epi16(left_taps, w_left);
  const __m128i left_high = _mm_mulhi_epu16(left_taps, w_left);
  const __m128i right_low = _mm_mullo_epi16(right_taps, w_right);
  const __m128i right_high = _mm_mulhi_epu16(right_taps, w_right);
  const __m128i top_row = _mm_add_epi32(_mm_unpacklo_epi16(left_low, left_high),
                                        _mm_unpacklo_epi16(right_low, right_high));
  const __m128i bottom_row = _mm_add_epi32(_mm_unpackhi_epi16(left_low, left_high),
                                           _mm_unpackhi_epi16(right_low, right_high));
  // The rows' blend in 64 bits, channels 0 and 2 in one register, 1 and 3 in the other.
  const __m128i w_top = _mm_set1_epi32(static_cast<int>(65536 - fy));
  const __m128i w_bottom = _mm_set1_epi32(static_cast<int>(fy));
  const __m128i half = _mm_set1_epi64x(std::int64_t{1} << 31);
  const auto blend = [&](__m128i top_lanes, __m128i bottom_lanes) {
    return _mm_add_epi64(
        _mm_add_epi64(_mm_mul_epu32(top_lanes, w_top), _mm_mul_epu32(bottom_lanes, w_bottom)),
        half);
  };
  const __m128i even = blend(top_row, bottom_row);
  const __m128i odd = blend(_mm_srli_epi64(top_row, 32), _mm_srli_epi64(bottom_row, 32));
  // The high halves of the 64-bit sums, back in channel order.
  const __m128i high_halves = _mm_set1_epi64x(static_cast<std::int64_t>(0xFFFFFFFF00000000ULL));
  __m128i channels = _mm_or_si128(_mm_srli_epi64(even, 32), _mm_and_si128(odd, high_halves));
  Pixel p;
  if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
    // The weights add up to 1, so no channel exceeds 255.
    channels = _mm_packus_epi16(_mm_packs_epi32(channels, channels), channels);
    const std::int32_t bits = _mm_cvtsi128_si32(channels);
    std::memcpy(&p, &bits, sizeof p);
  } else {
    // Clamped to 32768 and packed as signed around it.
    const __m128i max = _mm_set1_epi32(PF_MAX_CHAN16);
    const __m128i over = _mm_cmpgt_epi32(channels, max);
    channels = _mm_sub_epi32(
        _mm_or_si128(_mm_and_si128(over, max), _mm_andnot_si128(over, channels)), max);
    channels = _mm_add_epi16(_mm_packs_epi32(channels, channels),
                             _mm_set1_epi16(static_cast<short>(0x8000)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&p), channels);
  }
  return p;
}
#endif

}  // namespace simhost::sample_kernels_detail
