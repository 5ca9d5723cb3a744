#include "pixel/mirror_into_range.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

struct FoldCase {
  double s;
  double folded;
};

TEST(MirrorIntoRange, SubpixelFoldMirrorsAboutBothEdges) {
  // Extent and period 639 with no offset: the fold of a 640-pixel-wide layer at radius 0.
  const FoldCase cases[] = {{-0.5, 0.5}, {-3, 3},     {639.5, 638.5},   {642, 636},
                            {0, 0},      {639, 639},  {320.25, 320.25}, {1278, 0},
                            {1280, 2},   {-639, 639}, {-640, 638}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(MirrorIntoRange(c.s, 639, 639, 0), c.folded) << "s " << c.s;
  }
}

TEST(MirrorIntoRange, EveryColumnOfTheLayerFoldsOntoItself) {
  for (int x = 0; x <= 639; ++x) {
    EXPECT_EQ(MirrorIntoRange(x, 639, 639, 0), x);
  }
}

TEST(MirrorIntoRange, AreaFoldShiftsByTheRadiusAndStaysInsideIt) {
  // Radius 2: period 639 - 2*2 = 635, offset 2.
  const FoldCase cases[] = {{108, 110}, {0, 2}, {-3, 5}, {640, 632}, {635, 637}, {-635, 637}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(MirrorIntoRange(c.s, 639, 635, 2), c.folded) << "s " << c.s;
  }
  for (double s = -2000; s <= 2000; s += 0.75) {
    const double t = MirrorIntoRange(s, 639, 635, 2);
    EXPECT_GE(t, 2);
    EXPECT_LE(t, 637);
  }
}

TEST(MirrorIntoRange, DegeneratePeriodsClampIntoTheExtent) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double s, extent, period, folded;
  };
  const Case cases[] = {
      {0.5, 0, 0, 0},  // one-pixel layer: extent and period 0
      {-3, 1, 0, 0},    {7, 1, 0, 1},     {0.25, 1, 0, 0.25},    {5, 9, kInf, 5},
      {-5, 9, kInf, 0}, {50, 9, kNaN, 9}, {1e300, 9, 1e-300, 9}, {-1e300, 9, 1e-300, 0},
      {kNaN, 9, 9, 0},  {kInf, 9, 9, 9},  {-kInf, 9, 9, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MirrorIntoRange(c.s, c.extent, c.period, 0), c.folded)
        << "s " << c.s << " extent " << c.extent << " period " << c.period;
  }
}

TEST(MirrorIntoRange, TileIndexAtTheEdgeOfTheIntegerRangeStillFolds) {
  // Tile -2^31 + 1 is odd and still representable after stepping down for a negative remainder.
  const double s = -2147483647.5;
  const double t = MirrorIntoRange(s, 1, 1, 0);
  EXPECT_GE(t, 0);
  EXPECT_LE(t, 1);
  EXPECT_EQ(MirrorIntoRange(-2147483648.5, 1, 1, 0), 0);
}

// Mirrored tiling is a triangle wave: with extent = period + 2 x offset, a position s lies at
// u = s modulo 2 x period along one rise and fall, and folds to offset + u on the rise and
// offset + 2 x period - u on the fall. For positions and lengths in quarters of a pixel every
// step is exact, so the fold must give these very values.
TEST(MirrorIntoRange, FoldsAsATriangleWaveOverManyTiles) {
  struct Fold {
    double period, offset;
  };
  for (const Fold& f : {Fold{639, 0}, Fold{635, 2}, Fold{3, 3}, Fold{0.75, 0.25}}) {
    const double extent = f.period + 2 * f.offset;
    for (double s = -3000; s <= 3000; s += 0.25) {
      double u = std::fmod(s, 2 * f.period);
      if (u < 0) {
        u += 2 * f.period;
      }
      const double wave = f.offset + (u <= f.period ? u : 2 * f.period - u);
      ASSERT_EQ(MirrorIntoRange(s, extent, f.period, f.offset), wave)
          << "s " << s << " period " << f.period << " offset " << f.offset;
    }
  }
}

// The first tile's short road, at and across both edges of the tile (the last few doubles below a
// period and the first above it), with signed zeros, negative and degenerate periods, gives the
// bits of the long road every tile takes.
TEST(MirrorIntoRange, FirstTileGivesTheBitsOfTheFoldFromAnyTile) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Fold {
    double extent, period, offset;
  };
  const Fold folds[] = {{639, 639, 0},   {639, 635, 2},  {6, 3, 3},      {1919, 1919, 0},
                        {3, 3, 0},       {0.7, 0.7, 0},  {1, 0, 0},      {9, kInf, 0},
                        {9, kNaN, 0},    {9, 1e-300, 0}, {9, 5e-324, 0}, {639, -635, 2},
                        {639, 639, -0.0}};
  for (const Fold& f : folds) {
    std::vector<double> positions = {0.0,
                                     -0.0,
                                     5e-324,
                                     -5e-324,
                                     f.period,
                                     -f.period,
                                     f.period * 0.5,
                                     f.extent,
                                     2 * f.period,
                                     kInf,
                                     -kInf,
                                     kNaN,
                                     f.period * 0.999999999};
    double below = f.period;
    double above = f.period;
    for (int step = 0; step < 8; ++step) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, kInf);
      positions.insert(positions.end(), {below, above, -below});
    }
    for (const double s : positions) {
      const double folded = MirrorIntoRange(s, f.extent, f.period, f.offset);
      const double any_tile = MirrorFromAnyTile(s, f.extent, f.period, f.offset);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(folded), std::bit_cast<std::uint64_t>(any_tile))
          << "s " << s << " extent " << f.extent << " period " << f.period << " offset " << f.offset
          << ": " << folded << " against " << any_tile;
    }
  }
}

}  // namespace
