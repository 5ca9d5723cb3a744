#include "frei0r/straight_alpha.h"

#include <algorithm>

#include "simhost/threads/worker_pool.h"

namespace plinket_frei0r {

namespace {

A_u_char Premultiplied(unsigned channel, unsigned alpha) {
  return static_cast<A_u_char>((channel * alpha + 127) / 255);
}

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

}  // namespace

simhost::World PremultipliedWorld(const std::uint32_t* frame, int width, int height) {
  // Every pixel is written below.
  simhost::World world(width, height, PF_PixelFormat_ARGB32, simhost::World::Start::kAsFound);
  const auto* bytes = reinterpret_cast<const unsigned char*>(frame);
  InBands(height, [&](A_long y) {
    PF_Pixel8* row = Row(world, y);
    const unsigned char* p = bytes + static_cast<std::size_t>(y) * width * 4;
    for (A_long x = 0; x < width; ++x, p += 4) {
      const unsigned alpha = p[3];
      // Opaque pixels, the usual case, are the same either way.
      row[x] = alpha == 255 ? PF_Pixel8{255, p[0], p[1], p[2]}
                            : PF_Pixel8{static_cast<A_u_char>(alpha), Premultiplied(p[0], alpha),
                                        Premultiplied(p[1], alpha), Premultiplied(p[2], alpha)};
    }
  });
  return world;
}

void WriteStraight(const simhost::World& world, std::uint32_t* frame) {
  auto* bytes = reinterpret_cast<unsigned char*>(frame);
  InBands(world.height(), [&](A_long y) {
    const PF_Pixel8* row = Row(world, y);
    unsigned char* p = bytes + static_cast<std::size_t>(y) * world.width() * 4;
    for (A_long x = 0; x < world.width(); ++x, p += 4) {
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
  });
}

}  // namespace plinket_frei0r
