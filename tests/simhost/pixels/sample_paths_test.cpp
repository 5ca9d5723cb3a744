// The samplers' short roads (one tap on a pixel centre, taps all inside the world, column weights
// worked out once, zero-weight taps left out) against the plain forms that take the long way
// for every position, bit for bit: a sweep of positions on centres, near and across the edges,
// outside the world and negative, with fractions of many bits, and radii from none to wider than
// the world, over worlds of every depth whose channels span the depth's whole range (16-bit
// values above 32768, float -0, infinities and NaN among them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "simhost/pixels/sample_kernels.h"
#include "support/padded_world.h"

namespace {

using testing_support::PaddedWorld;

template <typename Pixel>
bool SameBits(const Pixel& a, const Pixel& b) {
  return std::memcmp(&a, &b, sizeof(Pixel)) == 0;
}

template <typename Pixel>
::testing::Message Describe(const Pixel& p) {
  ::testing::Message m;
  m << "(" << +p.alpha << ", " << +p.red << ", " << +p.green << ", " << +p.blue << ")";
  return m;
}

// Channel values from raw generator output (the standard's distributions differ between
// libraries; the engine does not).
template <typename Pixel>
auto Channel(std::uint32_t bits) {
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    // Mostly ordinary values of either sign and any size, now and then a special one.
    static const float kSpecial[] = {-0.0f,
                                     0.0f,
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::denorm_min(),
                                     3.0e38f,
                                     1.0f};
    if (bits % 16 == 0) {
      return kSpecial[(bits >> 4) % 8];
    }
    const float unit = static_cast<float>(bits >> 8) / 16777216.0f;
    return (bits & 16 ? -1.0f : 1.0f) * unit * (bits & 32 ? 1.0f : 1000.0f);
  } else {
    return static_cast<decltype(Pixel{}.red)>(bits);
  }
}

std::uint32_t Next(std::mt19937& engine) {
  return static_cast<std::uint32_t>(engine());
}

// The padding past each row's last pixel holds neither zero nor black, so a tap read from
// outside the world shows.
template <typename Pixel>
void FillRandomly(PaddedWorld<Pixel>& w, std::uint32_t seed) {
  std::fill(w.bytes.begin(), w.bytes.end(), std::uint8_t{0xA5});
  std::mt19937 engine(seed);
  for (int y = 0; y < w.world.height; ++y) {
    for (int x = 0; x < w.world.width; ++x) {
      Pixel& p = w.At(x, y);
      p.alpha = Channel<Pixel>(Next(engine));
      p.red = Channel<Pixel>(Next(engine));
      p.green = Channel<Pixel>(Next(engine));
      p.blue = Channel<Pixel>(Next(engine));
    }
  }
}

// Positions along one axis of a world count pixels long: every whole pixel from three outside
// one edge to three outside the other, each with fractions of none, one bit, a half, all bits
// and many bits.
std::vector<PF_Fixed> AxisPositions(int count, std::mt19937& engine) {
  std::vector<PF_Fixed> positions;
  for (int whole = -3; whole <= count + 2; ++whole) {
    for (PF_Fixed fraction :
         {0, 1, 0x8000, 0xFFFF, 0x1234, static_cast<PF_Fixed>(Next(engine) >> 16),
          static_cast<PF_Fixed>(Next(engine) >> 16)}) {
      positions.push_back(whole * 65536 + fraction);
    }
  }
  return positions;
}

// Radii (16.16) the effect asks for and some it never does: none, negative, tiny, half a pixel
// and either side of it, a pixel and a half, many bits, wider than the world.
const PF_Fixed kRadii[] = {0, -65536, 1, 0x7FFF, 0x8000, 0x8001, 0x18000, 0x2A5C3, 40 << 16};
constexpr int kRadiusCount = sizeof(kRadii) / sizeof(kRadii[0]);

template <typename Pixel>
class SamplePaths : public ::testing::Test {};
using Depths = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(SamplePaths, Depths);

TYPED_TEST(SamplePaths, SweepGivesThePlainSamplesBits) {
  // Sizes with a single column and a single row too, where every tap is an edge tap.
  const int sizes[][2] = {{7, 5}, {1, 4}, {3, 1}};
  int failures = 0;
  for (const auto& size : sizes) {
    PaddedWorld<TypeParam> w(size[0], size[1]);
    FillRandomly(w, 7u + static_cast<std::uint32_t>(size[0]));
    std::mt19937 engine(99);
    const std::vector<PF_Fixed> xs = AxisPositions(size[0], engine);
    const std::vector<PF_Fixed> ys = AxisPositions(size[1], engine);
    for (std::size_t a = 0; a < xs.size() && failures < 10; ++a) {
      for (std::size_t b = 0; b < ys.size() && failures < 10; ++b) {
        const PF_Fixed x = xs[a], y = ys[b];
        const TypeParam lean = simhost::SampleSubpixel<TypeParam>(w.world, x, y);
        const TypeParam plain = simhost::SampleSubpixelPlain<TypeParam>(w.world, x, y);
        if (!SameBits(lean, plain)) {
          ++failures;
          ADD_FAILURE() << "subpixel at " << x << ", " << y << " in " << size[0] << "x" << size[1]
                        << ": " << Describe(lean) << " against " << Describe(plain);
        }
        // Half a pixel each way (a flat surface's box) and two more pairs of radii per
        // position, taken in turn so that the pairs spread over every kind of position.
        const std::size_t n = 2 * (a * ys.size() + b);
        const PF_Fixed radii[3][2] = {
            {0x8000, 0x8000},
            {kRadii[n % kRadiusCount], kRadii[n / kRadiusCount % kRadiusCount]},
            {kRadii[(n + 1) % kRadiusCount], kRadii[(n + 1) / kRadiusCount % kRadiusCount]}};
        for (const auto& [rx, ry] : radii) {
          const TypeParam lean_area = simhost::SampleArea<TypeParam>(w.world, x, y, rx, ry);
          const TypeParam plain_area = simhost::SampleAreaPlain<TypeParam>(w.world, x, y, rx, ry);
          if (!SameBits(lean_area, plain_area)) {
            ++failures;
            ADD_FAILURE() << "area at " << x << ", " << y << " radii " << rx << ", " << ry << " in "
                          << size[0] << "x" << size[1] << ": " << Describe(lean_area) << " against "
                          << Describe(plain_area);
          }
        }
      }
    }
  }
}

TYPED_TEST(SamplePaths, EveryChannelValueOnACentre) {
  // 8 and 16 bits: every value the channel holds, each in a pixel of its own; float: the
  // random mix with its special values.
  constexpr int kSide = std::is_same_v<TypeParam, PF_Pixel8> ? 16 : 256;
  PaddedWorld<TypeParam> w(kSide, kSide);
  if constexpr (std::is_same_v<TypeParam, PF_PixelFloat>) {
    FillRandomly(w, 5);
  } else {
    std::fill(w.bytes.begin(), w.bytes.end(), std::uint8_t{0xA5});
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const auto v = static_cast<decltype(TypeParam{}.red)>(x + kSide * y);
        w.At(x, y) = {v, static_cast<decltype(v)>(~v), v, static_cast<decltype(v)>(v / 2)};
      }
    }
  }
  int failures = 0;
  for (int y = 0; y < kSide && failures < 10; ++y) {
    for (int x = 0; x < kSide && failures < 10; ++x) {
      const PF_Fixed fx = x * 65536, fy = y * 65536;
      const bool subpixel = SameBits(simhost::SampleSubpixel<TypeParam>(w.world, fx, fy),
                                     simhost::SampleSubpixelPlain<TypeParam>(w.world, fx, fy));
      // Half a pixel each way: the box is the pixel's own square and touches the next ones.
      const bool area =
          SameBits(simhost::SampleArea<TypeParam>(w.world, fx, fy, 0x8000, 0x8000),
                   simhost::SampleAreaPlain<TypeParam>(w.world, fx, fy, 0x8000, 0x8000));
      if (!subpixel || !area) {
        ++failures;
        ADD_FAILURE() << "pixel " << x << ", " << y << (subpixel ? "" : " subpixel")
                      << (area ? "" : " area") << " holding " << Describe(w.At(x, y));
      }
    }
  }
}

TYPED_TEST(SamplePaths, EveryFractionAlongEachAxis) {
  // Every one of the 65536 fractions in one direction with a few in the other, between pixels
  // of the random mix and between pixels whose every channel is the largest the depth holds (the
  // largest sums an integer depth's blend can reach).
  PaddedWorld<TypeParam> mixed(3, 3);
  FillRandomly(mixed, 3);
  PaddedWorld<TypeParam> full(3, 3);
  FillRandomly(full, 3);
  using Channel = decltype(TypeParam{}.red);
  const Channel top = std::numeric_limits<Channel>::max();
  full.Fill({top, top, top, top});
  full.At(2, 1) = {0, top, 0, top};
  int failures = 0;
  for (const PaddedWorld<TypeParam>* w : {&mixed, &full}) {
    for (PF_Fixed fraction = 0; fraction < 65536 && failures < 10; ++fraction) {
      for (const PF_Fixed other : {0, 1, 0x8000, 0xABCD, 0xFFFF}) {
        const PF_Fixed positions[2][2] = {{65536 + fraction, other}, {65536 + other, fraction}};
        for (const auto& [x, y] : positions) {
          const TypeParam lean = simhost::SampleSubpixel<TypeParam>(w->world, x, y);
          const TypeParam plain = simhost::SampleSubpixelPlain<TypeParam>(w->world, x, y);
          if (!SameBits(lean, plain)) {
            ++failures;
            ADD_FAILURE() << "subpixel at " << x << ", " << y << ": " << Describe(lean)
                          << " against " << Describe(plain);
          }
        }
      }
    }
  }
}

TEST(SamplePaths, BoxesEitherSideOfTheColumnBufferWidth) {
  // 600 columns: a radius of 127 pixels spans 255 of them, as many as the short road keeps; one
  // of 200 spans 401.
  PaddedWorld<PF_PixelFloat> w(600, 3);
  FillRandomly(w, 11);
  for (PF_Fixed rx : {PF_Fixed{127 << 16}, PF_Fixed{200 << 16}, PF_Fixed{(200 << 16) + 0x8000}}) {
    for (PF_Fixed x : {PF_Fixed{300 << 16}, PF_Fixed{(150 << 16) + 0x4321}}) {
      const PF_PixelFloat lean = simhost::SampleArea<PF_PixelFloat>(w.world, x, 65536, rx, 0x8000);
      const PF_PixelFloat plain =
          simhost::SampleAreaPlain<PF_PixelFloat>(w.world, x, 65536, rx, 0x8000);
      EXPECT_TRUE(SameBits(lean, plain)) << "radius " << rx << " at " << x << ": " << Describe(lean)
                                         << " against " << Describe(plain);
    }
  }
}

}  // namespace
