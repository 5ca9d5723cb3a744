#include "pixel/flat_normals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/pixel_traits.h"
#include "light/light_rig.h"
#include "pixel/surface_normal.h"
#include "support/std_in_data.h"

namespace {

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

LightDescription Parallel(Vector3 direction) {
  LightDescription d;
  d.type = LightType::kParallel;
  d.color = {1, 0.9, 0.6, 0.3};
  d.direction = direction;
  return d;
}

// The rig of the defaults' kind, a tilted parallel light over ambient, plus a grazing one whose
// terms are signed zeros.
void AddParallelLights(LightRig& rig) {
  rig.AddAmbient({1, 1, 1, 1});
  rig.AddLight(Parallel({0.5, -0.5, 0.70710678}));
  rig.AddLight(Parallel({0.6, 0.8, 0.0}));
}

// A flat pixel's slopes are zeros of either sign; each of the four pairs finds the normal with
// the bits the full computation gives, and its shading at any point is the full shading of it.
TEST(FlatNormals, EachSignedZeroPairFindsTheBitsOfTheFullComputation) {
  testing_support::StdInData in;
  for (const bool with_point : {false, true}) {
    LightRig rig(in.maths(), 0.2, 0.8, 0.6, 0.3, 66);
    AddParallelLights(rig);
    if (with_point) {
      LightDescription lamp;
      lamp.type = LightType::kPoint;
      lamp.color = {1, 1, 1, 1};
      lamp.position = {4, 3, 10};
      rig.AddLight(lamp);
    }
    const FlatNormals<PF_PixelFloat> flat(rig, in.maths().sqrt);
    for (const double gx : {0.0, -0.0}) {
      for (const double gy : {0.0, -0.0}) {
        const FlatShading<PF_PixelFloat>* found = flat.Find(gx, gy);
        ASSERT_NE(found, nullptr);
        const Vector3 full = ScaledNormal(gx, gy, NormalScale(gx, gy, in.maths().sqrt));
        EXPECT_TRUE(SameBits(found->fixed.normal.x, full.x)) << gx << ", " << gy;
        EXPECT_TRUE(SameBits(found->fixed.normal.y, full.y)) << gx << ", " << gy;
        EXPECT_TRUE(SameBits(found->fixed.normal.z, full.z)) << gx << ", " << gy;
        EXPECT_EQ(found->fixed.complete, !with_point);
        for (const double x : {0.0, 4.0, 11.5}) {
          const ShadeSums worked = rig.Sums(found->fixed, x, 3);
          const ShadeSums sums = rig.Sums(full, x, 3);
          EXPECT_TRUE(SameBits(worked.diffuse_sum.red, sums.diffuse_sum.red));
          EXPECT_TRUE(SameBits(worked.diffuse_sum.blue, sums.diffuse_sum.blue));
          EXPECT_TRUE(SameBits(worked.specular_sum.red, sums.specular_sum.red));
          EXPECT_TRUE(SameBits(worked.specular_sum.green, sums.specular_sum.green));
        }
      }
    }
  }
}

TEST(FlatNormals, AnyOtherSlopeIsComputedInFull) {
  testing_support::StdInData in;
  LightRig rig(in.maths(), 0.2, 0.8, 0.6, 0.3, 66);
  AddParallelLights(rig);
  const FlatNormals<PF_Pixel8> flat(rig, in.maths().sqrt);
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double slopes[][2] = {{tiny, 0.0}, {0.0, -tiny}, {kNaN, 0.0}, {-0.0, kNaN}, {0.05, 0.0}};
  for (const auto& s : slopes) {
    EXPECT_EQ(flat.Find(s[0], s[1]), nullptr) << s[0] << ", " << s[1];
  }
}

// At 8 bits under parallel lights a flat pixel's channels are looked up: every sampled value
// gives the channel the full conversion and lighting give, for each of the four normals.
TEST(FlatNormals, EightBitTablesMatchTheFullLighting) {
  using Traits = PixelTraits<PF_Pixel8>;
  testing_support::StdInData in;
  // A bright rig, so channels clip at 255 as well as spread over the range.
  for (const double diffuse : {0.8, 3.0}) {
    LightRig rig(in.maths(), 0.2, diffuse, 0.6, 0.3, 66);
    AddParallelLights(rig);
    const FlatNormals<PF_Pixel8> flat(rig, in.maths().sqrt);
    for (const double gx : {0.0, -0.0}) {
      for (const double gy : {0.0, -0.0}) {
        const FlatShading<PF_Pixel8>& found = *flat.Find(gx, gy);
        const Vector3 full = ScaledNormal(gx, gy, NormalScale(gx, gy, in.maths().sqrt));
        for (int v = 0; v < 256; ++v) {
          const double s = Traits::ToUnit(static_cast<A_u_char>(v));
          const ColorArgb lit = rig.Shade({1, s, s, s}, full, 7, 9);
          EXPECT_EQ(found.tables.red[v], Traits::FromUnit(lit.red)) << v;
          EXPECT_EQ(found.tables.green[v], Traits::FromUnit(lit.green)) << v;
          EXPECT_EQ(found.tables.blue[v], Traits::FromUnit(lit.blue)) << v;
        }
      }
    }
  }
}

}  // namespace
