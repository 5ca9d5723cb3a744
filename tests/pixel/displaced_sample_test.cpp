#include "pixel/displaced_sample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

std::string Where(double extent, double scale, double p, double d) {
  return "extent " + std::to_string(extent) + ", scale " + std::to_string(scale) + ", p " +
         std::to_string(p) + ", d " + std::to_string(d);
}

// The quick folds of a sloped pixel give the bits of the full fold, position and box radius,
// wherever they take their own way and wherever they hand on: positions either side of both
// edges and in far tiles, displacements of either sign (zeros, boxes up to and past the largest,
// NaN and infinities), layers narrow enough that the box does not fit, without width, near and
// beyond what 16.16 carries, and fixed scales that overflow it.
TEST(DisplacedSample, QuickFoldsGiveTheBitsOfTheFullFold) {
  using namespace displaced_sample;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double extents[] = {0, 1e-300, 0.75, 1.75, 2.5, 639, 32700, 32767.99, 1e5, kInf, nan};
  const double scales[] = {65536, 32768, 131072, 1e12, 0};
  const double displacements[] = {0.0,  -0.0, 0.3,  -1.7, 2.0,    2.9, -3.3, 7,
                                  64.5, 256,  -300, 1e6,  -1e300, nan, kInf, -kInf};
  int quick_draft = 0;
  int quick_area = 0;
  for (const double extent : extents) {
    for (const double scale : scales) {
      const double draft_reach = QuickFoldExtent(extent, scale, SampleQuality::kDraft);
      const double area_reach = QuickFoldExtent(extent, scale, SampleQuality::kHigh);
      // Positions about both edges, inside, and in far tiles either side.
      const double e = std::isfinite(extent) ? extent : 639;
      const double positions[] = {-5.25,    -0.5,  -0.0,      0.0,        0.25,
                                  e * 0.5,  e - 3, e - 0.5,   e - 0.0625, e,
                                  e + 0.25, e + 4, 2 * e + 1, -e - 1,     5 * e};
      for (const double d : displacements) {
        for (const double p : positions) {
          EXPECT_EQ(QuickFoldedFixed(p, d, draft_reach, extent, scale),
                    FoldedFixed<SampleQuality::kDraft>(p, d, extent, scale))
              << Where(extent, scale, p, d);
          const AreaAxis area = QuickAreaAxis(p, d, area_reach, extent, scale);
          EXPECT_EQ(area.position, FoldedFixed<SampleQuality::kHigh>(p, d, extent, scale))
              << Where(extent, scale, p, d);
          EXPECT_EQ(area.radius, RadiusFixed(d, scale)) << Where(extent, scale, p, d);
          const double s = p + d;
          quick_draft += s >= 0.0 && s < draft_reach ? 1 : 0;
          quick_area += s >= 0.0 && s < area_reach - 2.0 * BoxRadius(d) ? 1 : 0;
        }
      }
    }
  }
  // Both ways are taken, so the comparison covers each.
  EXPECT_GT(quick_draft, 0);
  EXPECT_GT(quick_area, 0);
}

}  // namespace
