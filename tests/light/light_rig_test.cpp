/*
 * Checks how a light rig stores lights and shades single points, first against colours worked by
 * hand, then against its limits, its spending of host maths and its use from several threads. The
 * later tests compare bits: ShadeSlotBySlot walks the stored lights one by one and is the
 * reference for Shade and for the lone-parallel steps, and Shade in turn is the reference for the
 * fixed-normal sums. A rig is filled first, with any origin offset set before the lights, and is
 * only read once shading starts.
 */
#include "light/light_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/std_in_data.h"

namespace {

// Plain factors in the order the rig's constructor takes them, not percentages; the exponent is
// the power put on the highlight's cosine.
struct Material {
  double ambient;
  double diffuse;
  double specular;
  double metal;
  double exponent;
};

// Alpha comes first in these colours. It plays no part in a light's strength: kBlack has alpha 1
// and still counts as black, because its red, green and blue are zero.
constexpr ColorArgb kWhite{1.0, 1.0, 1.0, 1.0};
constexpr ColorArgb kBlack{1.0, 0.0, 0.0, 0.0};
// Straight out of the surface toward the viewer; as a normal it stands for a flat pixel, as a
// direction for a light in front of it.
constexpr Vector3 kUp{0.0, 0.0, 1.0};

// The direction points from the surface toward the light, not the way the light travels, so kUp
// lights a flat pixel head-on. The rig uses it as it is given, so it should have unit length.
LightDescription Parallel(Vector3 direction, ColorArgb color) {
  LightDescription d;
  d.type = LightType::kParallel;
  d.color = color;
  d.direction = direction;
  return d;
}

// The direction and the cone keep their defaults, since the shading of a point light works out its
// own direction from the position.
LightDescription Point(Vector3 position, ColorArgb color) {
  LightDescription d;
  d.type = LightType::kPoint;
  d.color = color;
  d.position = position;
  return d;
}

// The axis kUp also points back toward the lamp, so the spot shines straight down. A wider angle
// has a smaller cosine, so cos_outer must be below cos_inner for a feather to exist.
LightDescription Spot(Vector3 position, double cos_outer, double cos_inner) {
  LightDescription d;
  d.type = LightType::kSpot;
  d.color = kWhite;
  d.direction = kUp;
  d.position = position;
  d.cone_cos_outer = cos_outer;
  d.cone_cos_inner = cos_inner;
  return d;
}

std::vector<LightDescription> Repeat(LightDescription d, int count) {
  return std::vector<LightDescription>(static_cast<std::size_t>(count), d);
}

// A lamp one unit straight above the shaded point is seen at this cosine from the cone's
// axis: the way toward it carries the rig's small distance bias.
const double kOverheadCos = 1.0 / (1.0 + 1e-5);

struct ShadeCase {
  // Also becomes the test's name in gtest, so it must be unique in the table and made of letters
  // and digits only.
  std::string name;
  Material material;
  std::vector<ColorArgb> ambients;
  std::vector<LightDescription> lights;
  ColorArgb source;
  Vector3 normal;
  double x;
  double y;
  ColorArgb expected;
};

class ShadeTable : public ::testing::TestWithParam<ShadeCase> {};

// Each row gets its own rig, filled with the ambients and then the lights, and shades one point.
TEST_P(ShadeTable, LitColourMatchesWorkedValue) {
  const ShadeCase& c = GetParam();
  testing_support::StdInData in;
  LightRig rig(in.maths(), c.material.ambient, c.material.diffuse, c.material.specular,
               c.material.metal, c.material.exponent);
  for (const ColorArgb& a : c.ambients) {
    rig.AddAmbient(a);
  }
  for (const LightDescription& l : c.lights) {
    rig.AddLight(l);
  }
  const ColorArgb out = rig.Shade(c.source, c.normal, c.x, c.y);
  constexpr double kTolerance = 1e-12;
  // Compared exactly, because alpha is carried over from the source without arithmetic; the lit
  // channels get a tolerance for rounding.
  EXPECT_EQ(out.alpha, c.source.alpha);
  EXPECT_NEAR(out.red, c.expected.red, kTolerance);
  EXPECT_NEAR(out.green, c.expected.green, kTolerance);
  EXPECT_NEAR(out.blue, c.expected.blue, kTolerance);
}

// Unit length, as 0.36 + 0.64 = 1, so its cosine to a light along kUp is 0.8.
const Vector3 kTilted{0.6, 0.0, 0.8};  // its reflected view vector is (0.96, 0, 0.28)
// A source below 1 makes the metal blend visible: with metal 0.5 the highlight is multiplied by 1
// + 0.5 * (0.5 - 1) = 0.75, while a white source would leave it at 1 for every metal value.
const ColorArgb kGrey{1.0, 0.5, 0.5, 0.5};

INSTANTIATE_TEST_SUITE_P(
    LightRig, ShadeTable,
    ::testing::Values(
        ShadeCase{"NoLightsIsBlackWithSourceAlpha",
                  {0.3, 1, 1, 0, 10},
                  {},
                  {},
                  {0.7, 0.2, 0.4, 0.6},
                  kUp,
                  0,
                  0,
                  {0.7, 0, 0, 0}},
        ShadeCase{"AmbientOnlyScalesSource",
                  {0.25, 1, 1, 0, 10},
                  {kWhite},
                  {},
                  {1, 0.2, 0.4, 0.8},
                  kUp,
                  0,
                  0,
                  {1, 0.05, 0.1, 0.2}},
        ShadeCase{"AmbientCallsSumPerChannel",
                  {0.5, 1, 1, 0, 10},
                  {{1, 1, 0.5, 0}, {1, 0.2, 0, 0}},
                  {},
                  {0.9, 0.5, 1, 1},
                  kUp,
                  0,
                  0,
                  {0.9, 0.3, 0.25, 0}},
        ShadeCase{
            "NothingIsClamped", {2, 1, 1, 0, 10}, {kWhite}, {}, kWhite, kUp, 0, 0, {1, 2, 2, 2}},
        ShadeCase{"ParallelHeadOn",
                  {0, 0.5, 0.5, 0, 10},
                  {},
                  {Parallel(kUp, kWhite)},
                  {1, 0.2, 0.4, 0.6},
                  kUp,
                  0,
                  0,
                  {1, 0.6, 0.7, 0.8}},
        ShadeCase{"ParallelColourPerChannel",
                  {0, 0.5, 0.5, 0, 10},
                  {},
                  {Parallel(kUp, {1, 1, 0.5, 0})},
                  {1, 0.2, 0.4, 0.6},
                  kUp,
                  0,
                  0,
                  {1, 0.6, 0.35, 0}},
        ShadeCase{"TiltedNormalReflectsView",
                  {0, 1, 1, 0, 1},
                  {},
                  {Parallel(kUp, kWhite)},
                  kGrey,
                  kTilted,
                  0,
                  0,
                  {1, 0.68, 0.68, 0.68}},
        ShadeCase{"MetalHalfBlendsHighlight",
                  {0, 1, 1, 0.5, 1},
                  {},
                  {Parallel(kUp, kWhite)},
                  kGrey,
                  kTilted,
                  0,
                  0,
                  {1, 0.61, 0.61, 0.61}},
        ShadeCase{"MetalOneTakesSurfaceColour",
                  {0, 0.5, 0.5, 1, 10},
                  {},
                  {Parallel(kUp, kWhite)},
                  {1, 0, 0.5, 1},
                  kUp,
                  0,
                  0,
                  {1, 0, 0.5, 1}},
        ShadeCase{"FacingAwayKeepsAmbientOnly",
                  {0.1, 1, 1, 0, 10},
                  {kWhite},
                  {Parallel({0, 0, -1}, kWhite)},
                  kWhite,
                  kUp,
                  0,
                  0,
                  {1, 0.1, 0.1, 0.1}},
        ShadeCase{"GrazingLightAddsNothing",
                  {0, 1, 1, 0, 10},
                  {},
                  {Parallel({1, 0, 0}, kWhite)},
                  kWhite,
                  kUp,
                  0,
                  0,
                  {1, 0, 0, 0}},
        ShadeCase{"NegativeLightDarkensWithoutHighlight",
                  {1, 1, 1, 0, 10},
                  {kWhite},
                  {Parallel(kUp, {1, -0.5, -0.5, -0.5})},
                  {1, 0.8, 0.8, 0.8},
                  kUp,
                  0,
                  0,
                  {1, 0.4, 0.4, 0.4}},
        ShadeCase{"BlackLightIsDropped",
                  {0.2, 1, 1, 0, 10},
                  {kWhite},
                  {Parallel(kUp, kBlack)},
                  kWhite,
                  kUp,
                  0,
                  0,
                  {1, 0.2, 0.2, 0.2}},
        ShadeCase{"TwentiethLightIsDropped",
                  {0, 1, 0, 0, 10},
                  {},
                  Repeat(Parallel(kUp, {1, 0.05, 0.05, 0.05}), 20),
                  kWhite,
                  kUp,
                  0,
                  0,
                  {1, 0.95, 0.95, 0.95}},
        ShadeCase{"ExponentPointThreeIsRaisedToHalf",
                  {0, 0, 1, 0, 0.3},
                  {},
                  {Parallel({0, std::sqrt(15.0) / 4, 0.25}, kWhite)},
                  kWhite,
                  kUp,
                  0,
                  0,
                  {1, 0.5, 0.5, 0.5}},
        ShadeCase{"ExponentHalfIsKept",
                  {0, 0, 1, 0, 0.5},
                  {},
                  {Parallel({0, std::sqrt(15.0) / 4, 0.25}, kWhite)},
                  kWhite,
                  kUp,
                  0,
                  0,
                  {1, 0.5, 0.5, 0.5}},
        ShadeCase{"ExponentOneIsKept",
                  {0, 0, 1, 0, 1},
                  {},
                  {Parallel({0, std::sqrt(15.0) / 4, 0.25}, kWhite)},
                  kWhite,
                  kUp,
                  0,
                  0,
                  {1, 0.25, 0.25, 0.25}},
        // Lamp 3 down and 4 up from the point: a 3-4-5 triangle, no fall-off with distance.
        ShadeCase{"PointLightDiffuse",
                  {0, 1, 0, 0, 10},
                  {},
                  {Point({10, 20, 4}, kWhite)},
                  kWhite,
                  kUp,
                  10,
                  17,
                  {1, 4 / 5.00001, 4 / 5.00001, 4 / 5.00001}},
        ShadeCase{
            "PointLightHighlight",
            {0, 0, 1, 0, 2},
            {},
            {Point({5, 5, 2}, kWhite)},
            kWhite,
            kUp,
            5,
            5,
            {1, std::pow(2 / 2.00001, 2), std::pow(2 / 2.00001, 2), std::pow(2 / 2.00001, 2)}},
        ShadeCase{"PointLampOnThePointAddsNothing",
                  {0, 1, 1, 0, 10},
                  {},
                  {Point({3, 4, 0}, kWhite)},
                  kWhite,
                  kUp,
                  3,
                  4,
                  {1, 0, 0, 0}},
        ShadeCase{"SpotLampOnThePointAddsNothing",
                  {0, 1, 1, 0, 10},
                  {},
                  {Spot({3, 4, 0}, -1, -0.5)},
                  kWhite,
                  kUp,
                  3,
                  4,
                  {1, 0, 0, 0}},
        ShadeCase{"SpotInsideInnerConeFullStrength",
                  {0, 1, 0, 0, 10},
                  {},
                  {Spot({0, 0, 1}, 0.5, 0.9)},
                  kWhite,
                  kUp,
                  0,
                  0,
                  {1, kOverheadCos, kOverheadCos, kOverheadCos}},
        ShadeCase{"SpotAtInnerEdgeFullStrength",
                  {0, 1, 0, 0, 10},
                  {},
                  {Spot({0, 0, 1}, 0.5, kOverheadCos)},
                  kWhite,
                  kUp,
                  0,
                  0,
                  {1, kOverheadCos, kOverheadCos, kOverheadCos}},
        ShadeCase{"SpotAtOuterEdgeAddsNothing",
                  {0, 1, 1, 0, 10},
                  {},
                  {Spot({0, 0, 1}, kOverheadCos, 1)},
                  kWhite,
                  kUp,
                  0,
                  0,
                  {1, 0, 0, 0}},
        // Seen from (2, 0) the lamp is at cos = 1/sqrt(5), outside a cone of cos 0.5.
        ShadeCase{"SpotOutsideConeAddsNothing",
                  {0, 1, 1, 0, 10},
                  {},
                  {Spot({0, 0, 1}, 0.5, 0.9)},
                  kWhite,
                  kUp,
                  2,
                  0,
                  {1, 0, 0, 0}},
        // A quarter of the way into the feather the smoothstep weight is 0.15625, on both
        // the diffuse and the highlight.
        ShadeCase{"SpotFeatherSmoothstep",
                  {0, 1, 1, 0, 1},
                  {},
                  {Spot({0, 0, 1}, kOverheadCos - 0.05, kOverheadCos + 0.15)},
                  kWhite,
                  kUp,
                  0,
                  0,
                  {1, 0.3125 * kOverheadCos, 0.3125 * kOverheadCos, 0.3125 * kOverheadCos}}),
    [](const ::testing::TestParamInfo<ShadeCase>& p) { return p.param.name; });

TEST(LightRig, AddLightCountsEveryCallAndKeepsNineteen) {
  testing_support::StdInData in;
  LightRig rig(in.maths(), 0, 1, 1, 0, 10);

  // A black light is accepted but takes no slot: the answer true means the rig was not full, not
  // that the light was stored.
  EXPECT_TRUE(rig.AddLight(Parallel(kUp, kBlack)));
  EXPECT_EQ(rig.light_count(), 0);
  EXPECT_EQ(rig.lights_offered(), 1);

  // The black light left all nineteen slots free, so each of these must still fit.
  for (int i = 0; i < 19; ++i) {
    EXPECT_TRUE(rig.AddLight(Parallel(kUp, kWhite))) << "light " << i;
  }
  EXPECT_EQ(rig.light_count(), 19);
  EXPECT_EQ(rig.lights_offered(), 20);

  EXPECT_FALSE(rig.AddLight(Parallel(kUp, kWhite)));
  // A full rig refuses even a black light: fullness is checked first.
  EXPECT_FALSE(rig.AddLight(Parallel(kUp, kBlack)));
  EXPECT_EQ(rig.light_count(), 19);
  // Refused lights are counted as well: 1 black, 19 stored and 2 refused make 22.
  EXPECT_EQ(rig.lights_offered(), 22);
}

TEST(LightRig, NanChannelCountsAsLit) {
  testing_support::StdInData in;
  LightRig rig(in.maths(), 0, 1, 1, 0, 10);
  // Green is NaN and the other two channels are zero. NaN is unequal to zero but not greater than
  // it, so a test for channels above zero would drop this light.
  EXPECT_TRUE(rig.AddLight(Parallel(kUp, {1, 0, std::nan(""), 0})));
  EXPECT_EQ(rig.light_count(), 1);
}

TEST(LightRig, StoresColourProductsAndOffsetPosition) {
  testing_support::StdInData in;
  LightRig rig(in.maths(), 0, 0.5, 0.25, 0, 10);
  // The offset is added to a light's position when the light is stored, so it must be set before
  // AddLight.
  rig.SetOriginOffset(3, -2);
  LightDescription d = Spot({1, 1, 7}, 0.25, 0.75);
  d.color = {0.5, 2, -1, 0.5};
  d.direction = {0, 0.6, 0.8};
  ASSERT_TRUE(rig.AddLight(d));

  const LightSource& l = rig.light(0);
  EXPECT_EQ(l.type, LightType::kSpot);
  // Red 2 times the diffuse factor 0.5 is 1. All inputs here are exact binary fractions, or are
  // stored unchanged, so plain equality holds.
  EXPECT_EQ(l.diffuse_color.red, 1.0);
  EXPECT_EQ(l.diffuse_color.green, -0.5);
  EXPECT_EQ(l.diffuse_color.blue, 0.25);
  EXPECT_EQ(l.specular_color.red, 0.5);
  // Green is -1, and -1 * 0.25 would be negative: the highlight colour is held at zero while the
  // diffuse one keeps its -0.5. This is why a negative light darkens a surface but takes nothing
  // from its highlight.
  EXPECT_EQ(l.specular_color.green, 0.0);
  EXPECT_EQ(l.specular_color.blue, 0.125);
  // 1 + 3 in x and 1 - 2 in y; the offset lies in the surface plane, so z stays 7.
  EXPECT_EQ(l.position.x, 4.0);
  EXPECT_EQ(l.position.y, -1.0);
  EXPECT_EQ(l.position.z, 7.0);
  EXPECT_EQ(l.direction.y, 0.6);
  EXPECT_EQ(l.cone_cos_outer, 0.25);
  EXPECT_EQ(l.cone_cos_inner, 0.75);
}

TEST(LightRig, OffsetMovesLampsIntoTheShadedFrame) {
  testing_support::StdInData in;
  LightRig rig(in.maths(), 0, 1, 0, 0, 10);
  rig.SetOriginOffset(-100, -50);
  // Lamp at (103, 54) of the layer, lying in the surface plane: after the offset it sits on
  // the point (3, 4) of the shaded frame and adds nothing there, while (0, 0) sees it level.
  rig.AddLight(Point({103, 54, 0}, kWhite));
  // The vector to the lamp is zero here. The small bias added to its length keeps the division
  // finite, so the cosine is 0 and not NaN.
  EXPECT_EQ(rig.Shade(kWhite, kUp, 3, 4).red, 0.0);
  // From (0, 0) the lamp is at (3, 4, 0), 5 units away, and the normal points straight at it. The
  // bias makes the cosine 5 / 5.00001 instead of 1.
  EXPECT_NEAR(rig.Shade(kWhite, {0.6, 0.8, 0}, 0, 0).red, 5 / 5.00001, 1e-12);
}

TEST(LightRig, ConstructionClampsExponentAndStartsEmpty) {
  struct Case {
    double given;
    double stored;
  };
  // Exponents below 0.5, zero and negative ones included, are raised to 0.5; 0.5 itself and larger
  // values must come through without a changed bit.
  const Case cases[] = {{0.3, 0.5},  {0.5, 0.5},   {0.0, 0.5},
                        {-2.0, 0.5}, {0.75, 0.75}, {65536.0 / 983.0, 65536.0 / 983.0}};
  testing_support::StdInData in;
  for (const Case& c : cases) {
    LightRig rig(in.maths(), 0.1, 0.2, 0.3, 0.4, c.given);
    EXPECT_EQ(rig.specular_exponent(), c.stored) << c.given;
    EXPECT_EQ(rig.light_count(), 0);
    EXPECT_EQ(rig.lights_offered(), 0);
    EXPECT_FALSE(rig.has_ambient());
    EXPECT_EQ(rig.ambient_sum().red, 0.0);
    EXPECT_EQ(rig.origin_offset_x(), 0.0);
    EXPECT_EQ(rig.origin_offset_y(), 0.0);
  }
}

// Counts the host maths the rig asks for, to show where Shade spends its square roots and
// powers.
thread_local int sqrt_calls = 0;
// The counting functions below capture nothing, so they can serve as plain function pointers and
// must keep their counts outside themselves. More than one test uses this counter, so each sets it
// to zero before measuring.
thread_local int pow_calls = 0;

TEST(LightRig, RootsAndPowersOnlyWhereNeeded) {
  testing_support::StdInData in;
  // Replaced before the rig is given in.maths(), so the rig calls the counting versions.
  in.utils.ansi.sqrt = [](double v) {
    ++sqrt_calls;
    return std::sqrt(v);
  };
  in.utils.ansi.pow = [](double x, double y) {
    ++pow_calls;
    return std::pow(x, y);
  };
  struct Case {
    const char* name;
    LightDescription light;
    double x;
    int sqrts;
    int pows;
  };
  // A lamp costs one root for its distance, even when it then adds nothing. A power is taken only
  // where the highlight's cosine is above zero. The spot seen from x = 2 has a cosine of about
  // 0.447, under its outer 0.5, so it is left before any power.
  const Case cases[] = {
      {"parallel head-on", Parallel(kUp, kWhite), 0, 0, 1},
      {"parallel from behind", Parallel({0, 0, -1}, kWhite), 0, 0, 0},
      {"point overhead", Point({0, 0, 1}, kWhite), 0, 1, 1},
      {"point below the surface", Point({0, 0, -1}, kWhite), 0, 1, 0},
      {"spot outside the cone", Spot({0, 0, 1}, 0.5, 0.9), 2, 1, 0},
  };
  for (const Case& c : cases) {
    LightRig rig(in.maths(), 0, 1, 1, 0, 10);
    rig.AddLight(c.light);
    // Set to zero after the light has been added, so that only Shade's own calls are counted.
    sqrt_calls = 0;
    pow_calls = 0;
    rig.Shade(kWhite, kUp, c.x, 0);
    EXPECT_EQ(sqrt_calls, c.sqrts) << c.name;
    EXPECT_EQ(pow_calls, c.pows) << c.name;
  }
}

// Shade only reads the rig: shading one patch from several threads at once gives exactly the
// colours of shading it on one.
TEST(LightRigThread, ConcurrentShadeMatchesSerial) {
  testing_support::StdInData in;
  LightRig rig(in.maths(), 0.2, 0.8, 0.6, 0.3, 20);
  rig.AddAmbient(kWhite);
  // One light of each type, so that every kind of shading runs in the threads at once.
  rig.AddLight(Parallel({0, 0.6, 0.8}, kWhite));
  rig.AddLight(Point({8, 8, 10}, {1, 1, 0.5, 0.2}));
  rig.AddLight(Spot({8, 8, 20}, 0.9, 0.95));
  constexpr int kSide = 16;
  const auto shade_patch = [&rig](std::vector<ColorArgb>& out) {
    // Each thread sizes and fills a vector of its own, so the rig is the only thing they share.
    out.resize(kSide * kSide);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const double gx = 0.05 * (x - 8);
        const double gy = 0.05 * (y - 8);
        // Scales (-gx, -gy, 1) to unit length. The slopes grow from zero at (8, 8), so the patch
        // has a different normal at each point.
        const double k = 1.0 / std::sqrt(gx * gx + gy * gy + 1.0);
        const ColorArgb source{1, 0.01 * x, 0.01 * y, 0.5};
        out[static_cast<std::size_t>(y * kSide + x)] =
            rig.Shade(source, {-gx * k, -gy * k, k}, x, y);
      }
    }
  };
  std::vector<ColorArgb> serial;
  shade_patch(serial);
  // Sized before any thread starts, because the threads hold references to the elements and
  // growing the vector would move them.
  std::vector<std::vector<ColorArgb>> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results) {
    threads.emplace_back([&shade_patch, &result] { shade_patch(result); });
  }
  // Joined before the comparison: until then a thread may still be writing its result.
  for (std::thread& t : threads) {
    t.join();
  }
  for (const auto& result : results) {
    for (std::size_t i = 0; i < serial.size(); ++i) {
      // Exact equality and no tolerance, since the same arithmetic on an unchanged rig gives the
      // same values in every thread.
      EXPECT_EQ(result[i].red, serial[i].red) << i;
      EXPECT_EQ(result[i].green, serial[i].green) << i;
      EXPECT_EQ(result[i].blue, serial[i].blue) << i;
    }
  }
}

// Shading as it was before the rig followed its plan of runs: every slot's type switched on for
// every point, each term added as soon as it is known. The reference the plan must match bit
// for bit; it reads the rig's stored lights and material.
ColorArgb ShadeSlotBySlot(const LightRig& rig, const HostMaths& maths, const ColorArgb& source,
                          const Vector3& n, double x, double y) {
  // The order of these sums counts: floating-point addition rounds at each step, so another order
  // may change the last bits and fail the comparison.
  const auto dot = [](const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  };
  // Starting from the ambient sum puts the ambient light under the surface colour together with
  // the diffuse light. The lights must be added to it one after another in slot order to round as
  // the rig does.
  ColorRgb diffuse = rig.ambient_sum();
  ColorRgb specular;
  // The view vector (0, 0, 1) mirrored at the normal, 2 * n.z * n - view. This holds in full only
  // for a viewer straight above the surface.
  const Vector3 reflected{2.0 * n.z * n.x, 2.0 * n.z * n.y, 2.0 * n.z * n.z - 1.0};
  const auto add = [&](const LightSource& light, const Vector3& toward, double weight) {
    const double c = dot(toward, n);
    // False for NaN as well as for zero and below, so a light with a NaN direction leaves the sum
    // untouched instead of spoiling it.
    if (c > 0.0) {
      const double cw = c * weight;
      diffuse.red += cw * light.diffuse_color.red;
      diffuse.green += cw * light.diffuse_color.green;
      diffuse.blue += cw * light.diffuse_color.blue;
    }
    // Tested apart from the diffuse cosine: on a steep normal a light can face the mirrored view
    // and not the surface, and its highlight still counts.
    const double s = dot(toward, reflected);
    if (s > 0.0) {
      const double pw = maths.pow(s, rig.specular_exponent()) * weight;
      specular.red += pw * light.specular_color.red;
      specular.green += pw * light.specular_color.green;
      specular.blue += pw * light.specular_color.blue;
    }
  };
  const auto toward_lamp = [&](const LightSource& light) {
    const Vector3 d{light.position.x - x, light.position.y - y, light.position.z};
    // The bias 1e-5 avoids a division by zero for a lamp on the shaded point, at the price of a
    // vector slightly shorter than 1. It has to be the same as the rig's, or no bit comparison
    // with a lamp would hold.
    const double k = 1.0 / (maths.sqrt(dot(d, d)) + 1e-5);
    return Vector3{k * d.x, k * d.y, k * d.z};
  };
  for (std::uint16_t i = 0; i < rig.light_count(); ++i) {
    const LightSource& light = rig.light(i);
    switch (light.type) {
      case LightType::kParallel:
        add(light, light.direction, 1.0);
        break;
      case LightType::kPoint:
        add(light, toward_lamp(light), 1.0);
        break;
      case LightType::kSpot: {
        const Vector3 toward = toward_lamp(light);
        const double f = dot(light.direction, toward);
        // Outside the cone the light is left before the highlight's power is taken. A point
        // exactly on the outer edge goes on and gets weight 0.
        if (f < light.cone_cos_outer) {
          break;
        }
        double weight = 1.0;
        // Here f is at least the outer cosine and below the inner one, so the divisor is above
        // zero.
        if (f < light.cone_cos_inner) {
          const double t =
              (f - light.cone_cos_outer) / (light.cone_cos_inner - light.cone_cos_outer);
          // Smoothstep from 0 at the outer edge to 1 at the inner: t = 0.25 gives 2.5 * 0.0625 =
          // 0.15625. The weight then scales the diffuse and the highlight alike.
          weight = t <= 0.0 ? 0.0 : t >= 1.0 ? 1.0 : (3.0 - 2.0 * t) * (t * t);
        }
        add(light, toward, weight);
        break;
      }
    }
  }
  const auto lit = [&rig](double s, double d, double sp) {
    // Metal moves the highlight from the light's colour toward the surface's: metal 0 leaves sp as
    // it is, metal 1 makes it sp * s.
    return s * d + sp * (1.0 + rig.metal() * (s - 1.0));
  };
  return {source.alpha, lit(source.red, diffuse.red, specular.red),
          lit(source.green, diffuse.green, specular.green),
          lit(source.blue, diffuse.blue, specular.blue)};
}

::testing::AssertionResult SameBits(const ColorArgb& a, const ColorArgb& b) {
  const double as[] = {a.alpha, a.red, a.green, a.blue};
  const double bs[] = {b.alpha, b.red, b.green, b.blue};
  for (int i = 0; i < 4; ++i) {
    // Compared as integers because == would take 0.0 and -0.0 for equal and a NaN for different
    // from itself. Channels are numbered alpha, red, green, blue.
    if (std::bit_cast<std::uint64_t>(as[i]) != std::bit_cast<std::uint64_t>(bs[i])) {
      return ::testing::AssertionFailure()
             << "channel " << i << ": " << as[i] << " against " << bs[i];
    }
  }
  return ::testing::AssertionSuccess();
}

struct RigCase {
  const char* name;
  std::vector<LightDescription> lights;
};

// Every light type alone, in runs, interleaved, and lights whose terms are signed zeros or NaN
// (a grazing parallel light, one whose direction is NaN, a lamp in the surface plane).
std::vector<RigCase> RigCases() {
  // With z at zero its cosine to a flat normal is zero, and the signs of the normal's x and y
  // decide which zero it is.
  const LightDescription grazing = Parallel({0.6, -0.8, 0.0}, {1, 0.7, 0.2, 0.4});
  // The negative blue gives a diffuse term that subtracts and a highlight colour held at zero.
  const LightDescription tilted = Parallel({0.3, 0.4, 0.8660254}, {1, 1, 0.5, -0.3});
  const LightDescription nan = Parallel({std::nan(""), 0, 1}, kWhite);
  const LightDescription lamp = Point({9, 5, 12}, {1, 0.2, 0.9, 0.6});
  // In the surface plane, so a flat pixel sees it at a cosine of zero.
  const LightDescription level = Point({30, 2, 0}, kWhite);
  const LightDescription spot = Spot({6, 6, 8}, 0.7, 0.9);
  // The interleaved case offers eleven lights and stores ten. The mixed case fills all nineteen
  // slots, the most a rig holds, with short runs that switch type again and again.
  return {
      {"parallel", {tilted}},
      {"parallel runs", {tilted, grazing, Parallel(kUp, kWhite)}},
      {"point", {lamp, level}},
      {"spot", {spot, Spot({2, 9, 3}, 0.2, 0.95)}},
      // A black light between two of a type stores nothing: the two stay one run.
      {"interleaved",
       {tilted, lamp, grazing, spot, Spot({1, 1, 1}, 0.5, 0.9), spot, tilted, Parallel(kUp, kBlack),
        tilted, level, lamp}},
      {"nineteen mixed",
       {tilted, lamp, spot, grazing, lamp, spot, tilted, tilted, lamp, spot, grazing, level, spot,
        tilted, lamp, spot, tilted, grazing, lamp}},
      {"nan direction", {nan, lamp, tilted}},
  };
}

// The normals of a flat pixel, with either sign of zero in x and y, a steep one and a few
// ripples.
std::vector<Vector3> Normals() {
  // Slightly below 1, so the mirrored view's z is 2 * z * z - 1, about 0.9984, and powers of it do
  // not collapse to exactly 1.
  const double z = 0.99960016;
  return {{0.0, 0.0, z}, {-0.0, 0.0, z},         {0.0, -0.0, z},         {-0.0, -0.0, z},
          kTilted,       {0.2, -0.3, 0.9327379}, {-0.7, 0.1, 0.7071068}, {0.0, 0.0, -1.0}};
}

// The rig the bit-for-bit comparisons shade with: a material with every term, an ambient light
// and the lights given.
std::unique_ptr<LightRig> MaterialRig(const HostMaths& maths,
                                      const std::vector<LightDescription>& lights) {
  // The metal of 0.3 ties each highlight to the source colour, so a slip in either sum shows in
  // the lit channel.
  auto rig = std::make_unique<LightRig>(maths, 0.2, 0.8, 0.6, 0.3, 20);
  rig->AddAmbient({1, 0.9, 0.8, 0.7});
  for (const LightDescription& l : lights) {
    rig->AddLight(l);
  }
  return rig;
}

// The plan of runs by light type gives the bits of the switch on every slot, for each type and
// any mix, at points on, near and away from the lamps.
TEST(LightRig, PlanByLightTypeMatchesTheSlotBySlotSwitch) {
  testing_support::StdInData in;
  for (const RigCase& c : RigCases()) {
    const auto owned = MaterialRig(in.maths(), c.lights);
    const LightRig& rig = *owned;
    for (const Vector3& n : Normals()) {
      // Together with y, x = 6 puts the point right under the spot at (6, 6, 8) and x = 9 right
      // under the lamp at (9, 5, 12); 17.5 with -3.25 lies far off, outside narrow cones.
      for (const double x : {0.0, 6.0, 9.0, 17.5}) {
        for (const double y : {0.0, 5.0, 6.0, -3.25}) {
          const ColorArgb source{0.5, 0.6, 0.3, 0.9};
          EXPECT_TRUE(SameBits(rig.Shade(source, n, x, y),
                               ShadeSlotBySlot(rig, in.maths(), source, n, x, y)))
              << c.name << " normal " << n.x << ", " << n.y << ", " << n.z << " at " << x << ", "
              << y;
        }
      }
    }
  }
}

// A rig of one parallel light shades in two steps, the cosines and then the sums, with the bits
// of the slot-by-slot shading: lights from above, behind and along the surface, a NaN
// direction, a negative channel, every normal of the table. Any other rig takes the plan.
TEST(LightRig, LoneParallelLightsStepsGiveTheBitsOfTheFullShading) {
  testing_support::StdInData in;
  for (const RigCase& c : RigCases()) {
    // The expected value counts the lights handed in, not those stored. The two agree here because
    // the one case with a black light holds many others.
    EXPECT_EQ(MaterialRig(in.maths(), c.lights)->lone_parallel(),
              c.lights.size() == 1 && c.lights[0].type == LightType::kParallel)
        << c.name;
  }
  const std::vector<LightDescription> lone = {Parallel({0.3, 0.4, 0.8660254}, {1, 1, 0.5, -0.3}),
                                              Parallel(kUp, kWhite), Parallel({0, 0, -1}, kWhite),
                                              Parallel({0.6, -0.8, 0.0}, {1, 0.7, 0.2, 0.4}),
                                              Parallel({std::nan(""), 0, 1}, kWhite)};
  for (const LightDescription& light : lone) {
    const auto owned = MaterialRig(in.maths(), {light});
    const LightRig& rig = *owned;
    // The two lone-parallel steps below are meant for such a rig alone, so the test stops if the
    // rig does not see itself as one.
    ASSERT_TRUE(rig.lone_parallel());
    for (const Vector3& n : Normals()) {
      const ColorArgb source{0.5, 0.6, 0.3, 0.9};
      // Cosines need the normal only, sums add the light's colours, and Lit brings in the source.
      // The reference's point (4, 5) is arbitrary, since a parallel light is the same everywhere.
      EXPECT_TRUE(SameBits(rig.Lit(source, rig.LoneParallelSums(rig.LoneParallelCosines(n))),
                           ShadeSlotBySlot(rig, in.maths(), source, n, 4, 5)))
          << "light " << light.direction.x << ", " << light.direction.y << ", " << light.direction.z
          << " normal " << n.x << ", " << n.y << ", " << n.z;
    }
  }
}

// The terms of one normal worked out once give, at every point, the sums Shade computes for
// that normal, signed zeros included; with only parallel lights they are the whole sums.
TEST(LightRig, FixedNormalGivesTheBitsOfTheFullShading) {
  testing_support::StdInData in;
  for (const RigCase& c : RigCases()) {
    const auto owned = MaterialRig(in.maths(), c.lights);
    const LightRig& rig = *owned;
    const bool all_parallel =
        std::all_of(c.lights.begin(), c.lights.end(),
                    [](const LightDescription& l) { return l.type == LightType::kParallel; });
    for (const Vector3& n : Normals()) {
      // Made once for each normal and then used for every point below, which also shows that Sums
      // leaves it unchanged.
      const FixedNormal fixed = rig.ForNormal(n);
      // Complete means that no term depends on the point. A single point or spot light in the rig
      // is enough to make it false.
      EXPECT_EQ(fixed.complete, all_parallel) << c.name;
      for (const double x : {0.0, 6.0, 17.5}) {
        for (const double y : {0.0, 6.0, -3.25}) {
          const ColorArgb source{0.5, 0.6, 0.3, 0.9};
          // Shade is the reference here; its own bits are held to ShadeSlotBySlot by the plan's
          // test.
          EXPECT_TRUE(SameBits(rig.Lit(source, rig.Sums(fixed, x, y)), rig.Shade(source, n, x, y)))
              << c.name << " normal " << n.x << ", " << n.y << ", " << n.z << " at " << x << ", "
              << y;
        }
      }
    }
  }
}

// A parallel light's power is taken once for a fixed normal, not again at each point.
TEST(LightRig, FixedNormalTakesTheParallelPowersOnce) {
  testing_support::StdInData in;
  in.utils.ansi.pow = [](double x, double y) {
    ++pow_calls;
    return std::pow(x, y);
  };
  LightRig rig(in.maths(), 0, 1, 1, 0, 10);
  rig.AddLight(Parallel(kUp, kWhite));
  // Stands between the two parallel lights, so these form two runs and ForNormal has to look past
  // the first one to find both.
  rig.AddLight(Point({0, 0, 1}, kWhite));
  rig.AddLight(Parallel(kUp, kWhite));
  pow_calls = 0;
  const FixedNormal fixed = rig.ForNormal(kUp);
  // One power for each parallel light; the lamp's has to wait, because its direction depends on
  // the point.
  EXPECT_EQ(pow_calls, 2);
  pow_calls = 0;
  for (int i = 0; i < 3; ++i) {
    rig.Sums(fixed, 0, 0);
  }
  // Three points with one power each for the lamp overhead. Taking the parallel powers again at
  // each point would have made it nine.
  EXPECT_EQ(pow_calls, 3);
}

}  // namespace
