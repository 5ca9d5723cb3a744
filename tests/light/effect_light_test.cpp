// The light stage on plain values: the rig's material from the shading controls, the effect light
// from the light controls, a composition light from its layer's values. The same steps through
// the host are in tests/render/light_building_test.cpp and tests/params/scene_walk_test.cpp.
#include "light/effect_light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "light/scene_lights.h"
#include "support/std_in_data.h"

namespace {

// This is both the cosine and the sine of 45 degrees. It serves a direction split evenly between
// two axes and the outer cosine of a 90-degree cone, whose half-angle is 45.
constexpr double kHalfRoot2 = 0.70710678118654752;

TEST(LightStage, MaterialFromTheShadingPercentagesAndTheRoughness) {
  testing_support::StdInData in;
  // The order is ambient, diffuse, specular, roughness, metal. Percentages are multiplied by 0.01
  // and the roughness is inverted, so 0.02 gives an exponent of 50. The checks are exact and spell
  // out the same arithmetic, so a rig that divided by 100 instead could fail on the last bit.
  const auto rig = MakeLightRig({50, 25, 80, 0.02, 10}, in.maths(), 3, -4);
  EXPECT_EQ(rig->ambient(), 50 * 0.01);
  EXPECT_EQ(rig->diffuse(), 25 * 0.01);
  EXPECT_EQ(rig->specular(), 80 * 0.01);
  EXPECT_EQ(rig->metal(), 10 * 0.01);
  EXPECT_EQ(rig->specular_exponent(), 1.0 / 0.02);
  EXPECT_EQ(rig->origin_offset_x(), 3);
  EXPECT_EQ(rig->origin_offset_y(), -4);
  EXPECT_EQ(rig->light_count(), 0);
}

TEST(LightStage, EffectLightFromItsControls) {
  testing_support::StdInData in;
  // Red is the colour over its white level times the intensity: 255 / 255 at 50 % gives 0.5, and
  // 1.5 / 1 at 200 % gives 3.0, so float colours are not clamped.
  struct Case {
    const char* what;
    EffectLightControls controls;
    LightType type;
    Vector3 direction;
    Vector3 position;
    double red;
  };
  // The first two numbers scale the position, so a control at (100, 50) lands at (200, 50). The
  // height becomes z as a share of 560, the mean of 640 and 480: 50 % gives 280 and -100 % gives
  // -560.
  const LayerFrame frame{2.0, 1.0, 640.0, 480.0};
  // clang-format off
  const Case cases[] = {
      {"distant, toward the right, level", {false, 0, 90, 100, 50, 50, 255, 0, 0, 255}, LightType::kParallel, {1, 0, 0}, {200, 50, 0}, 0.5},
      {"point, half up, toward the top", {true, 50, 0, 10, 20, 100, 32768, 0, 0, 32768}, LightType::kPoint, {0, -kHalfRoot2, kHalfRoot2}, {20, 20, 280}, 1.0},
      {"float colour over white", {false, -100, -45, 0, 0, 200, 1.5, 0, 0, 1}, LightType::kParallel, {0, 0, -1}, {0, 0, -560}, 3.0},
  };
  // clang-format on
  for (const auto& c : cases) {
    LightRig rig(in.maths(), 1, 1, 1, 0, 10);
    AddEffectLight(rig, c.controls, frame, in.maths());
    EXPECT_TRUE(rig.has_ambient()) << c.what;
    // The ambient part is white at full strength and follows neither the intensity nor the colour:
    // the cases run at 50, 100 and 200 % and still expect 1.0.
    EXPECT_EQ(rig.ambient_sum().red, 1.0) << c.what;
    ASSERT_EQ(rig.light_count(), 1) << c.what;
    const LightSource& light = rig.light(0);
    EXPECT_EQ(light.type, c.type) << c.what;
    // The direction passes through sine and cosine, where cos 90 degrees is not exactly 0, so it
    // gets a tolerance. The position is only scaled and must match exactly.
    EXPECT_NEAR(light.direction.x, c.direction.x, 1e-12) << c.what;
    EXPECT_NEAR(light.direction.y, c.direction.y, 1e-12) << c.what;
    EXPECT_NEAR(light.direction.z, c.direction.z, 1e-12) << c.what;
    EXPECT_EQ(light.position.x, c.position.x) << c.what;
    EXPECT_EQ(light.position.y, c.position.y) << c.what;
    EXPECT_EQ(light.position.z, c.position.z) << c.what;
    EXPECT_NEAR(light.diffuse_color.red, c.red, 1e-15) << c.what;
  }
}

TEST(LightStage, EffectLightDirectionFromHeightAndAngle) {
  testing_support::StdInData in;
  const double r = std::sqrt(0.5);
  // For a height of 65 % the unnormalised direction has 0.35 in the plane and 0.65 along z, so its
  // length is the root of 0.1225 + 0.4225 = 0.545. At -45 degrees the 0.35 is shared by x and y,
  // each times the root of 0.5.
  const double n = std::sqrt(0.545);
  struct Case {
    const char* what;
    double height;
    double direction;
    Vector3 expected;
  };
  // clang-format off
  const Case cases[] = {
      {"straight in front of the surface whatever the angle", 100, 37, {0, 0, 1}},
      {"straight in front at a negative angle", 100, -45, {0, 0, 1}},
      {"level with the surface, 0 degrees toward the top of the layer", 0, 0, {0, -1, 0}},
      {"level with the surface, 90 degrees toward its right", 0, 90, {1, 0, 0}},
      {"from the upper left, lifted by 65 %", 65, -45, {-0.35 * r / n, -0.35 * r / n, 0.65 / n}},
      {"behind the surface", -50, 0, {0, -r, -r}},
  };
  // clang-format on
  for (const Case& c : cases) {
    LightRig rig(in.maths(), 1, 1, 1, 0, 10);
    EffectLightControls controls;
    controls.height = c.height;
    controls.direction = c.direction;
    // Intensity and red must both be above zero here, because a light that comes out black is not
    // stored and there would be no direction to read.
    controls.intensity = 100;
    controls.red = 1;
    AddEffectLight(rig, controls, {1, 1, 64, 48}, in.maths());
    ASSERT_EQ(rig.light_count(), 1) << c.what;
    const LightSource& light = rig.light(0);
    EXPECT_EQ(light.type, LightType::kParallel) << c.what;
    EXPECT_NEAR(light.direction.x, c.expected.x, 1e-12) << c.what;
    EXPECT_NEAR(light.direction.y, c.expected.y, 1e-12) << c.what;
    EXPECT_NEAR(light.direction.z, c.expected.z, 1e-12) << c.what;
  }
}

TEST(LightStage, ABlackEffectLightLeavesOnlyTheAmbientLight) {
  testing_support::StdInData in;
  LightRig rig(in.maths(), 1, 1, 1, 0, 10);
  AddEffectLight(rig, {false, 65, -45, 0, 0, 0, 255, 255, 255, 255}, {1, 1, 64, 48}, in.maths());
  EXPECT_TRUE(rig.has_ambient());
  // White at intensity 0 multiplies out to black, so nothing is stored, yet the light still counts
  // as offered. The two counts keep a black light apart from no light at all.
  EXPECT_EQ(rig.light_count(), 0);
  EXPECT_EQ(rig.lights_offered(), 1);
}

// Builds a light whose matrix holds the z axis in row 2 and the position in row 3. Fields not set
// here keep the defaults of SceneLight.
SceneLight LayerLight(SceneLightType type) {
  SceneLight light;
  light.type = type;
  light.color = {1, 0.5, 0.25, 1};
  // Shining straight into the layer from (10, 20, -30), its axis lengthened by a parent's scale.
  light.transform.mat[0][0] = light.transform.mat[1][1] = 1;
  light.transform.mat[2][2] = 2;
  light.transform.mat[3][0] = 10;
  light.transform.mat[3][1] = 20;
  light.transform.mat[3][2] = -30;
  light.transform.mat[3][3] = 1;
  return light;
}

TEST(LightStage, CompositionLightsIntoShadingSpace) {
  testing_support::StdInData in;
  LightRig rig(in.maths(), 0.5, 1, 1, 0, 10);
  SceneLight spot = LayerLight(SceneLightType::kSpot);
  spot.cone_angle = 90;
  spot.cone_feather = 50;
  SceneLight narrow = spot;
  narrow.cone_feather = 0.2;
  AddSceneLight(rig, LayerLight(SceneLightType::kParallel), in.maths());
  AddSceneLight(rig, spot, in.maths());
  AddSceneLight(rig, narrow, in.maths());
  AddSceneLight(rig, LayerLight(SceneLightType::kAmbient), in.maths());
  // Four lights go in and three are stored, in the order they were added. The ambient one goes
  // into the ambient sum instead and takes no index.
  ASSERT_EQ(rig.light_count(), 3);
  const LightSource& parallel = rig.light(0);
  EXPECT_EQ(parallel.type, LightType::kParallel);
  // The axis of length 2 must come out at length 1. Its z keeps its sign while the position's z
  // turns from -30 to 30, so a light in front of the layer has both positive, as an effect light
  // at height 100 has its direction.
  EXPECT_EQ(parallel.direction.z, 1.0);
  EXPECT_EQ(parallel.position.x, 10);
  EXPECT_EQ(parallel.position.y, 20);
  EXPECT_EQ(parallel.position.z, 30);
  EXPECT_EQ(rig.light(1).type, LightType::kSpot);
  EXPECT_NEAR(rig.light(1).cone_cos_outer, kHalfRoot2, 1e-12);
  // This is the cosine of 22.5 degrees: half of the 90-degree cone is 45, and a feather of 50 %
  // takes half of that away.
  EXPECT_NEAR(rig.light(1).cone_cos_inner, 0.92387953251128674, 1e-12);
  // A feather under 1 percent counts as 1 percent.
  EXPECT_NEAR(rig.light(2).cone_cos_inner, std::cos(0.99 * 45 * 3.14159265358979323846 / 180),
              1e-12);
  EXPECT_TRUE(rig.has_ambient());
  EXPECT_EQ(rig.ambient_sum().green, 0.5 * 0.25);
}

// An axis that cannot be brought to unit length, folded to nothing by a parent scaled to 0 or
// too long for its length to be taken, keeps the host's values rather than turning to NaN.
TEST(LightStage, CompositionLightAxisWithoutALengthStaysAsGiven) {
  testing_support::StdInData in;
  // With z at 0 the length is 0 and cannot be divided by. With 1e300 the square would be 1e600,
  // beyond the range of a double.
  for (const double z : {0.0, 1e300}) {
    LightRig rig(in.maths(), 0.5, 1, 1, 0, 10);
    SceneLight spot = LayerLight(SceneLightType::kSpot);
    spot.transform.mat[2][2] = z;
    AddSceneLight(rig, spot, in.maths());
    ASSERT_EQ(rig.light_count(), 1);
    EXPECT_EQ(rig.light(0).direction.x, 0.0) << z;
    EXPECT_EQ(rig.light(0).direction.y, 0.0) << z;
    EXPECT_EQ(rig.light(0).direction.z, z);
  }
}

// The cone's half-angle gives the outer cosine; the feather, a percentage of it, moves the inner
// edge toward the axis.
TEST(LightStage, SpotConeCosinesFromAngleAndFeather) {
  testing_support::StdInData in;
  struct Case {
    double angle;
    double feather;
    double outer_degrees;
    double inner_degrees;
  };
  // The outer angle is half the cone and the inner one is outer * (1 - feather / 100). So 90 with
  // feather 0.5, raised to 1, gives 45 * 0.99 = 44.55, and 60 with feather 100 closes the inner
  // edge onto the axis at 0 degrees.
  const Case cases[] = {
      {90, 50, 45, 22.5},
      // A feather under 1 percent counts as 1 percent.
      {90, 0, 45, 44.55},
      {90, 0.5, 45, 44.55},
      {90, 0.2, 45, 44.55},
      {60, 100, 30, 0},
  };
  for (const Case& c : cases) {
    LightRig rig(in.maths(), 0.5, 1, 1, 0, 10);
    SceneLight spot = LayerLight(SceneLightType::kSpot);
    spot.cone_angle = c.angle;
    spot.cone_feather = c.feather;
    AddSceneLight(rig, spot, in.maths());
    ASSERT_EQ(rig.light_count(), 1);
    const double k = std::numbers::pi / 180.0;
    EXPECT_NEAR(rig.light(0).cone_cos_outer, std::cos(c.outer_degrees * k), 1e-12) << c.angle;
    EXPECT_NEAR(rig.light(0).cone_cos_inner, std::cos(c.inner_degrees * k), 1e-12) << c.feather;
  }
}

}  // namespace
