// Lights taken from the simulated host's composition: which layers count, what each light
// becomes in the rig (shading-space direction and position, cone cosines, colour times
// intensity), the host calls in order, and how failures end the walk.
#include "params/scene_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "host_calls/call_records.h"
#include "host_calls/command_context.h"
#include "host_calls/host_error.h"
#include "light/light_rig.h"
#include "render/light_building.h"
#include "simhost/instruments/instrumented_host.h"

namespace {

using simhost::Composition;
using simhost::Layer;
using simhost::Point3;

constexpr double kHalfRoot2 = 0.70710678118654752;

// What a walk left in a rig whose ambient factor is 0.5.
struct Gathered {
  bool result = false;
  int light_count = 0;
  int lights_offered = 0;
  bool has_ambient = false;
  ColorRgb ambient_sum;
  std::vector<LightSource> lights;
};

Gathered Gather(simhost::InstrumentedHost& host, A_long time = 0) {
  Gathered g;
  auto call = host.NewCall(PF_Cmd_RENDER);
  host.Run(*call, [&](simhost::Call& c) {
    CommandContext context(&c.in_data, &c.out_data, c.params.data(), nullptr);
    const HostMaths maths = MathsOf(c.in_data.utils->ansi);
    LightRig rig(maths, 0.5, 1, 1, 0, 10);
    RigSink sink(rig, maths);
    g.result = WalkSceneLights(context, A_Time{time, c.in_data.time_scale}, sink);
    g.light_count = rig.light_count();
    g.lights_offered = rig.lights_offered();
    g.has_ambient = rig.has_ambient();
    g.ambient_sum = rig.ambient_sum();
    for (std::uint16_t i = 0; i < rig.light_count(); ++i) {
      g.lights.push_back(rig.light(i));
    }
    return PF_Err_NONE;
  });
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  return g;
}

Layer Light(AEGP_LightType type, Point3 position) {
  Layer light = Layer::Light(type, "light");
  light.transform.position = position;
  return light;
}

// A light aimed from position at target.
Layer Aimed(AEGP_LightType type, Point3 position, Point3 target) {
  Layer light = Light(type, position);
  light.transform.point_of_interest = target;
  return light;
}

// A null layer at (10, 20, 0) scaled by scale (in percent), for a light to be parented to.
int AddParent(Composition& composition, Point3 scale) {
  Layer parent = Layer::Av("null");
  parent.transform.position = Point3{10, 20, 0};
  parent.transform.scale = scale;
  return composition.Add(parent);
}

void ExpectVector(const Vector3& v, double x, double y, double z, const std::string& what) {
  EXPECT_NEAR(v.x, x, 1e-12) << what;
  EXPECT_NEAR(v.y, y, 1e-12) << what;
  EXPECT_NEAR(v.z, z, 1e-12) << what;
}

TEST(SceneLights, OnlyTheEffectLayerIsNotWalked) {
  simhost::InstrumentedHost host;
  const Gathered g = Gather(host);
  EXPECT_FALSE(g.result);
  EXPECT_EQ(host.log().Count("AEGP_GetCompNumLayers"), 1u);
  EXPECT_EQ(host.log().Count("AEGP_GetCompLayerByIndex"), 0u);
  EXPECT_EQ(host.log().Count("AcquireSuite", kAEGPLightSuite), 0u);
}

TEST(SceneLights, WhichLayersOfferLight) {
  struct Case {
    std::string name;
    std::function<void(Composition&)> build;
    bool result;
    int offered;
    int stored;
    bool ambient;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"switched off", [](Composition& c) { Layer l = Light(AEGP_LightType_POINT, {0, 0, -10}); l.video_on = false; c.Add(l); }, false, 0, 0, false},
      {"outside its span", [](Composition& c) { Layer l = Light(AEGP_LightType_POINT, {0, 0, -10}); l.in_point = 2.0; c.Add(l); }, false, 0, 0, false},
      {"no light layers", [](Composition& c) { c.Add(Layer::Av("footage")); Layer camera = Layer::Av("camera"); camera.object_type = AEGP_ObjectType_CAMERA; c.Add(camera); }, false, 0, 0, false},
      {"unknown light types", [](Composition& c) { c.Add(Light(4, {0, 0, -10})); c.Add(Light(AEGP_LightType_NONE, {0, 0, -10})); }, false, 0, 0, false},
      {"null layer passed over", [](Composition& c) { c.layer(c.Add(Light(AEGP_LightType_POINT, {0, 0, -10}))).answers_null = true; c.Add(Light(AEGP_LightType_PARALLEL, {0, 0, -10})); }, true, 1, 1, false},
      {"intensity 0 offers a black light", [](Composition& c) { Layer l = Light(AEGP_LightType_POINT, {0, 0, -10}); l.streams.intensity = 0.0; c.Add(l); }, true, 1, 0, false},
      {"ambient only", [](Composition& c) { c.Add(Light(AEGP_LightType_AMBIENT, {})); }, true, 0, 0, true},
      {"effect layer anywhere in the order", [](Composition& c) { c.Add(Light(AEGP_LightType_SPOT, {0, 0, -10})); c.SetEffectLayer(c.Add(Layer::Av("effect"))); }, true, 1, 1, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    simhost::InstrumentedHost host;
    c.build(host.composition());
    const Gathered g = Gather(host, 30);
    EXPECT_EQ(g.result, c.result) << c.name;
    EXPECT_EQ(g.lights_offered, c.offered) << c.name;
    EXPECT_EQ(g.light_count, c.stored) << c.name;
    EXPECT_EQ(g.has_ambient, c.ambient) << c.name;
  }
}

TEST(SceneLights, AmbientLightIsColourTimesIntensity) {
  simhost::InstrumentedHost host;
  Layer ambient = Light(AEGP_LightType_AMBIENT, {});
  ambient.streams.intensity = 50.0;
  ambient.streams.color = simhost::LightColor{1.0, 0.5, 0.25};
  host.composition().Add(ambient);
  const Gathered g = Gather(host);
  EXPECT_TRUE(g.result);
  // The rig's ambient factor 0.5 times the colour times the intensity fraction 0.5.
  EXPECT_EQ(g.ambient_sum.red, 0.25);
  EXPECT_EQ(g.ambient_sum.green, 0.125);
  EXPECT_EQ(g.ambient_sum.blue, 0.0625);
  // The transform is fetched for an ambient light too.
  EXPECT_EQ(host.log().Count("AEGP_GetLayerToWorldXformFromView"), 1u);
}

TEST(SceneLights, FirstNineteenOfTwentyFiveInIndexOrder) {
  simhost::InstrumentedHost host;
  for (int i = 1; i <= 25; ++i) {
    host.composition().Add(Light(AEGP_LightType_POINT, {static_cast<double>(i), 0, -10}));
  }
  const Gathered g = Gather(host);
  EXPECT_TRUE(g.result);
  EXPECT_EQ(g.lights_offered, 25);
  ASSERT_EQ(g.light_count, 19);
  for (int i = 0; i < 19; ++i) {
    EXPECT_EQ(g.lights[static_cast<std::size_t>(i)].position.x, i + 1.0);
  }
}

TEST(SceneLights, LightsInShadingSpace) {
  struct Case {
    std::string name;
    std::function<void(Composition&)> build;
    LightType type;
    Vector3 direction;
    Vector3 position;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"parallel straight at the layer", [](Composition& c) { c.Add(Aimed(AEGP_LightType_PARALLEL, {100, 50, -200}, {100, 50, 0})); }, LightType::kParallel, {0, 0, 1}, {100, 50, 200}},
      // The lamp stands to the left of its target, so toward the lamp is -x and forward.
      {"spot aimed to the right", [](Composition& c) { c.Add(Aimed(AEGP_LightType_SPOT, {0, 0, -100}, {100, 0, 0})); }, LightType::kSpot, {-kHalfRoot2, 0, kHalfRoot2}, {0, 0, 100}},
      {"point behind the layer", [](Composition& c) { c.Add(Light(AEGP_LightType_POINT, {30, 40, 50})); }, LightType::kPoint, {0, 0, 1}, {30, 40, -50}},
      // A parent scaled 200 % doubles the light's axes and moves it: the direction is still of
      // unit length and the position is where the lamp really is, x included.
      {"uniformly scaled parent", [](Composition& c) { Layer l = Aimed(AEGP_LightType_SPOT, {0, 0, -100}, {100, 0, 0}); l.transform.parent = AddParent(c, {200, 200, 200}); c.Add(l); }, LightType::kSpot, {-kHalfRoot2, 0, kHalfRoot2}, {10, 20, 200}},
      // Stretched three times along x, the light shines along (3, 0, 1) of the composition.
      {"parent stretched along x", [](Composition& c) { Layer l = Aimed(AEGP_LightType_PARALLEL, {0, 0, -100}, {100, 0, 0}); l.transform.parent = AddParent(c, {300, 100, 100}); c.Add(l); }, LightType::kParallel, {-3 / std::sqrt(10.0), 0, 1 / std::sqrt(10.0)}, {10, 20, 100}},
      // A parent scaled to 0 folds the light onto the parent's origin and leaves its axis no
      // length: the direction stays the host's zero vector, not a NaN.
      {"parent scaled to 0", [](Composition& c) { Layer l = Aimed(AEGP_LightType_SPOT, {0, 0, -100}, {100, 0, 0}); l.transform.parent = AddParent(c, {0, 0, 0}); c.Add(l); }, LightType::kSpot, {0, 0, 0}, {10, 20, 0}},
  };
  // clang-format on
  for (const Case& c : cases) {
    simhost::InstrumentedHost host;
    c.build(host.composition());
    const Gathered g = Gather(host);
    ASSERT_EQ(g.light_count, 1) << c.name;
    const LightSource& l = g.lights[0];
    EXPECT_EQ(l.type, c.type) << c.name;
    ExpectVector(l.direction, c.direction.x, c.direction.y, c.direction.z, c.name);
    ExpectVector(l.position, c.position.x, c.position.y, c.position.z, c.name);
  }
}

TEST(SceneLights, LightColourIsStreamColourTimesIntensity) {
  simhost::InstrumentedHost host;
  Layer l = Light(AEGP_LightType_PARALLEL, {0, 0, -10});
  l.streams.intensity = -50.0;
  l.streams.color = simhost::LightColor{1.0, 0.5, 0.0};
  host.composition().Add(l);
  const Gathered g = Gather(host);
  ASSERT_EQ(g.light_count, 1);
  // The rig's diffuse factor is 1: a negative light darkens and gives no highlight.
  EXPECT_EQ(g.lights[0].diffuse_color.red, -0.5);
  EXPECT_EQ(g.lights[0].diffuse_color.green, -0.25);
  EXPECT_EQ(g.lights[0].diffuse_color.blue, 0.0);
  EXPECT_EQ(g.lights[0].specular_color.red, 0.0);
}

// The cone's angle and feather come from their own streams; their cosines, and the feather's
// lower limit, are worked on plain values in tests/light/effect_light_test.cpp.
TEST(SceneLights, SpotConeFromItsAngleAndFeatherStreams) {
  simhost::InstrumentedHost host;
  Layer l = Light(AEGP_LightType_SPOT, {0, 0, -10});
  l.streams.cone_angle = 60;
  l.streams.cone_feather = 50;
  host.composition().Add(l);
  const Gathered g = Gather(host);
  ASSERT_EQ(g.light_count, 1);
  const double k = std::numbers::pi / 180.0;
  EXPECT_NEAR(g.lights[0].cone_cos_outer, std::cos(30 * k), 1e-12);
  EXPECT_NEAR(g.lights[0].cone_cos_inner, std::cos(15 * k), 1e-12);
}

std::vector<simhost::LoggedCall> AegpCalls(simhost::InstrumentedHost& host) {
  std::vector<simhost::LoggedCall> calls;
  for (const simhost::LoggedCall& call : host.log().Entries()) {
    if (call.service.rfind("AEGP_", 0) == 0) {
      calls.push_back(call);
    }
  }
  return calls;
}

TEST(SceneLights, HostCallsInOrderAtTheCompositionTime) {
  simhost::InstrumentedHost host;
  host.composition().layer(0).start_time = 2.0;
  host.composition().Add(Light(AEGP_LightType_SPOT, {0, 0, -10}));
  // A negative render time is converted as 0, which the layer's start moves to 60.
  Gather(host, -7);
  const std::vector<simhost::LoggedCall> calls = AegpCalls(host);
  const std::vector<std::string> expected = {"AEGP_ConvertEffectToCompTime",
                                             "AEGP_GetEffectLayer",
                                             "AEGP_GetLayerParentComp",
                                             "AEGP_GetCompNumLayers",
                                             "AEGP_GetCompLayerByIndex",
                                             "AEGP_IsVideoActive",
                                             "AEGP_GetLayerObjectType",
                                             "AEGP_GetCompLayerByIndex",
                                             "AEGP_IsVideoActive",
                                             "AEGP_GetLayerObjectType",
                                             "AEGP_GetLightType",
                                             "AEGP_GetLayerToWorldXformFromView",
                                             "AEGP_GetLayerStreamValue",
                                             "AEGP_GetLayerStreamValue",
                                             "AEGP_GetLayerStreamValue",
                                             "AEGP_GetLayerStreamValue"};
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].service, expected[i]) << i;
  }
  EXPECT_EQ(calls[0].ints, (std::vector<int64_t>{0, 30}));
  // Layer index, then its own arguments.
  EXPECT_EQ(calls[8].ints, (std::vector<int64_t>{1, AEGP_LTimeMode_CompTime, 60, 30}));
  EXPECT_EQ(calls[11].ints, (std::vector<int64_t>{1, 60, 30, 60, 30}));
  const AEGP_LayerStream streams[] = {AEGP_LayerStream_INTENSITY, AEGP_LayerStream_COLOR,
                                      AEGP_LayerStream_CONE_ANGLE, AEGP_LayerStream_CONE_FEATHER};
  for (std::size_t s = 0; s < 4; ++s) {
    EXPECT_EQ(calls[12 + s].ints,
              (std::vector<int64_t>{1, streams[s], AEGP_LTimeMode_CompTime, 60, 30, 0}));
  }
}

TEST(SceneLights, FailedCallEndsTheWalkKeepingEarlierLights) {
  simhost::InstrumentedHost host;
  for (int i = 1; i <= 3; ++i) {
    host.composition().Add(Light(AEGP_LightType_POINT, {static_cast<double>(i), 0, -10}));
  }
  // The third stream read is the second light's intensity.
  host.faults().FailCall("AEGP_GetLayerStreamValue", 3, PF_Err_INTERNAL_STRUCT_DAMAGED);
  const Gathered g = Gather(host);
  EXPECT_FALSE(g.result);
  ASSERT_EQ(g.light_count, 1);
  EXPECT_EQ(g.lights[0].position.x, 1.0);
  EXPECT_EQ(host.log().Count("AEGP_GetCompLayerByIndex"), 3u);
}

// Fails each host call of a walk over an ambient, a point and a spot light in turn: every AEGP
// failure ends the walk with false, a suite that cannot be had throws its code, and the lights
// kept only grow as the failure moves later.
TEST(SceneLights, EachHostCallFailedInTurn) {
  const auto build = [](simhost::InstrumentedHost& host) {
    host.composition().Add(Light(AEGP_LightType_AMBIENT, {}));
    host.composition().Add(Light(AEGP_LightType_POINT, {1, 0, -10}));
    host.composition().Add(Light(AEGP_LightType_SPOT, {2, 0, -10}));
  };
  simhost::InstrumentedHost clean;
  build(clean);
  ASSERT_TRUE(Gather(clean).result);
  // Every host call up to the walk's last; the suite releases after it cannot change the walk.
  const std::vector<simhost::LoggedCall> entries = clean.log().Entries();
  std::size_t total = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].service.rfind("AEGP_", 0) == 0) {
      total = i + 1;
    }
  }

  int kept_before = 0;
  for (std::size_t k = 1; k <= total; ++k) {
    simhost::InstrumentedHost host;
    build(host);
    host.faults().FailAnyCall(static_cast<int>(k), PF_Err_INTERNAL_STRUCT_DAMAGED);
    try {
      const Gathered g = Gather(host);
      EXPECT_FALSE(g.result) << "call " << k;
      EXPECT_GE(g.light_count, kept_before) << "call " << k;
      EXPECT_LT(g.light_count, 2) << "call " << k;
      kept_before = g.light_count;
    } catch (const HostError& error) {
      EXPECT_EQ(error.code, PF_Err_BAD_CALLBACK_PARAM) << "call " << k;
      EXPECT_EQ(host.log().Entries()[k - 1].service, "AcquireSuite") << "call " << k;
    }
    EXPECT_TRUE(host.ledger().Balanced()) << "call " << k << "\n" << host.ledger().Report();
  }
}

TEST(SceneLights, MissingSuiteThrowsOnlyWhenNeeded) {
  simhost::InstrumentedHost host;
  host.faults().MakeSuiteAbsent(kAEGPStreamSuite, kAEGPStreamSuiteVersion4);
  EXPECT_FALSE(Gather(host).result);
  host.composition().Add(Light(AEGP_LightType_POINT, {0, 0, -10}));
  EXPECT_THROW(Gather(host), HostError);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

TEST(SceneLights, NullEffectLayerOrCompositionGivesFalse) {
  for (const bool null_layer : {true, false}) {
    simhost::InstrumentedHost host;
    host.composition().Add(Light(AEGP_LightType_POINT, {0, 0, -10}));
    host.composition().effect_layer_answers_null = null_layer;
    host.composition().parent_comp_answers_null = !null_layer;
    EXPECT_FALSE(Gather(host).result) << null_layer;
    EXPECT_EQ(host.log().Count("AEGP_GetCompNumLayers"), 0u);
  }
}

}  // namespace
