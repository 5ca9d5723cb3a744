#include "frei0r/straight_alpha.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "simhost/threads/worker_pool.h"

namespace plinket_frei0r {

namespace {

// The 127 rounds to nearest: 200 at alpha 128 is (25600 + 127) / 255 = 100.
A_u_char Premultiplied(unsigned channel, unsigned alpha) {
  return static_cast<A_u_char>((channel * alpha + 127) / 255);
}

// Undoes Premultiplied up to rounding: 100 at alpha 128 is (25500 + 64) / 128 = 199, where 200
// went in. A channel above its alpha would pass 255 (200 at alpha 100 gives 510) and is capped.
// Alpha 0 keeps no colour to recover.
unsigned char Straight(unsigned channel, unsigned alpha) {
  if (alpha == 0) {
    return 0;
  }
  return static_cast<unsigned char>(std::min(255u, (channel * 255 + alpha / 2) / alpha));
}

// Rows of the host's world, which may be padded past the pixels.
PF_Pixel8* Row(simhost::World& world, A_long y) {
  return reinterpret_cast<PF_Pixel8*>(reinterpret_cast<char*>(world.def()->data) +
                                      static_cast<std::size_t>(y) * world.rowbytes());
}
const PF_Pixel8* Row(const simhost::World& world, A_long y) {
  return reinterpret_cast<const PF_Pixel8*>(reinterpret_cast<const char*>(world.def()->data) +
                                            static_cast<std::size_t>(y) * world.rowbytes());
}

// row(y) for every row below height, in bands of rows on the host's threads: the frame is the
// host's to convert, and on one thread its two passes took as long as much of the render.
template <typename Row>
void InBands(A_long height, const Row& row) {
  constexpr A_long kBandRows = 16;
  const A_long bands = (height + kBandRows - 1) / kBandRows;
  simhost::ForEachPiece(static_cast<std::size_t>(bands), [&](std::size_t band) {
    const A_long first = static_cast<A_long>(band) * kBandRows;
    for (A_long y = first; y < std::min(first + kBandRows, height); ++y) {
      row(y);
    }
  });
}

// Runs of kRun opaque pixels, the usual case, are the same bytes in the other order: a frame
// pixel R, G, B, A read as a little-endian word is the world's A, R, G, B rotated by a byte,
// which the compiler does to several words at once. Each function takes the row's longest
// start that is such runs and returns where it stopped; the rest goes a pixel at a time.
constexpr A_long kRun = 8;

A_long OpaqueRunsIn(const unsigned char* from, PF_Pixel8* to, A_long width) {
  if constexpr (std::endian::native != std::endian::little) {
    return 0;
  }
  A_long x = 0;
  for (; x + kRun <= width; x += kRun) {
    std::uint32_t words[kRun];
    std::memcpy(words, from + static_cast<std::size_t>(x) * 4, sizeof words);
    std::uint32_t alphas = 0xFFu;
    for (const std::uint32_t word : words) {
      alphas &= word >> 24;
    }
    if (alphas != 0xFFu) {
      break;
    }
    for (std::uint32_t& word : words) {
      word = std::rotl(word, 8);
    }
    std::memcpy(to + x, words, sizeof words);
  }
  return x;
}

A_long OpaqueRunsOut(const PF_Pixel8* from, unsigned char* to, A_long width) {
  if constexpr (std::endian::native != std::endian::little) {
    return 0;
  }
  A_long x = 0;
  for (; x + kRun <= width; x += kRun) {
    std::uint32_t words[kRun];
    std::memcpy(words, from + x, sizeof words);
    std::uint32_t alphas = 0xFFu;
    for (const std::uint32_t word : words) {
      alphas &= word;
    }
    if ((alphas & 0xFFu) != 0xFFu) {
      break;
    }
    for (std::uint32_t& word : words) {
      word = std::rotr(word, 8);
    }
    std::memcpy(to + static_cast<std::size_t>(x) * 4, words, sizeof words);
  }
  return x;
}

}  // namespace

simhost::World PremultipliedWorld(const std::uint32_t* frame, int width, int height) {
  // Every pixel is written below.
  simhost::World world(width, height, PF_PixelFormat_ARGB32, simhost::World::Start::kAsFound);
  const auto* bytes = reinterpret_cast<const unsigned char*>(frame);
  InBands(height, [&](A_long y) {
    PF_Pixel8* row = Row(world, y);
    const unsigned char* start = bytes + static_cast<std::size_t>(y) * width * 4;
    for (A_long x = 0; x < width;) {
      x += OpaqueRunsIn(start + static_cast<std::size_t>(x) * 4, row + x, width - x);
      // A run's worth a pixel at a time, from the run that was not all opaque.
      const A_long end = std::min<A_long>(x + kRun, width);
      for (const unsigned char* p = start + static_cast<std::size_t>(x) * 4; x < end; ++x, p += 4) {
        const unsigned alpha = p[3];
        // Opaque pixels are the same either way.
        row[x] = alpha == 255 ? PF_Pixel8{255, p[0], p[1], p[2]}
                              : PF_Pixel8{static_cast<A_u_char>(alpha), Premultiplied(p[0], alpha),
                                          Premultiplied(p[1], alpha), Premultiplied(p[2], alpha)};
      }
    }
  });
  return world;
}

void WriteStraightRow(const simhost::World& world, A_long y, std::uint32_t* frame) {
  const A_long width = world.width();
  const PF_Pixel8* row = Row(world, y);
  unsigned char* start =
      reinterpret_cast<unsigned char*>(frame) + static_cast<std::size_t>(y) * width * 4;
  for (A_long x = 0; x < width;) {
    x += OpaqueRunsOut(row + x, start + static_cast<std::size_t>(x) * 4, width - x);
    const A_long end = std::min<A_long>(x + kRun, width);
    for (unsigned char* p = start + static_cast<std::size_t>(x) * 4; x < end; ++x, p += 4) {
      const PF_Pixel8& pixel = row[x];
      if (pixel.alpha == 255) {
        p[0] = pixel.red;
        p[1] = pixel.green;
        p[2] = pixel.blue;
      } else {
        p[0] = Straight(pixel.red, pixel.alpha);
        p[1] = Straight(pixel.green, pixel.alpha);
        p[2] = Straight(pixel.blue, pixel.alpha);
      }
      p[3] = pixel.alpha;
    }
  }
}

void WriteStraight(const simhost::World& world, std::uint32_t* frame) {
  InBands(world.height(), [&](A_long y) { WriteStraightRow(world, y, frame); });
}

}  // namespace plinket_frei0r
