// The host's composition: layer-to-world matrices in the row-vector convention (orientation,
// point of interest, parents whose scale passes down, any of them keyframed), and what the four
// AEGP suites answer about it: effect-to-composition time with the layer's start offset, video
// activity over the in/out span, stream values over time, failures on demand and stray handles
// refused.
#include "simhost/composition/composition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host_calls/command_context.h"
#include "simhost/instruments/instrumented_host.h"

namespace {

using simhost::Composition;
using simhost::Layer;
using simhost::Point3;

// Sine and cosine of 45 degrees, the entries of every expected matrix below that is turned by half
// a right angle.
constexpr double kHalfRoot2 = 0.70710678118654752;

// The first three columns of an expected matrix. In the row-vector convention rows 0 to 2 are
// where the layer's x, y and z axes point in the world, with their length as the scale, and row 3
// is the layer's world position. The fourth column is left out because ExpectMatrix checks it
// against fixed values.
struct Rows {
  double m[4][3];
};

// Compares entry by entry with a tolerance of 1e-12, since turns by 45 or 90 degrees go through
// sines and cosines that don't come out exact. The text in what names the case and the time, which
// the table-driven tests need to tell their failures apart.
void ExpectMatrix(const A_Matrix4& actual, const Rows& expected, const std::string& what) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(actual.mat[i][j], expected.m[i][j], 1e-12)
          << what << " row " << i << " col " << j;
    }
    // The fourth column must be exactly 0, 0, 0, 1: no rounding is allowed for, because scale,
    // turn and position have no part in it.
    EXPECT_EQ(actual.mat[i][3], i == 3 ? 1.0 : 0.0) << what << " row " << i;
  }
}

// The light is left without a point of interest, so nothing but orientation and parents can turn
// it; the "unturned" case relies on this to expect plain unit axes.
Layer LightAt(Point3 position) {
  Layer light = Layer::Light(AEGP_LightType_POINT, "light");
  light.transform.position = position;
  return light;
}

// A light at the origin turned by orientation (degrees about x, y and z).
Layer Turned(Point3 orientation) {
  Layer light = LightAt({0, 0, 0});
  light.transform.orientation = orientation;
  return light;
}

// The point of interest is a place to look at, not a direction: from (0, 0, -100) to (100, 0, 0)
// the light looks along (100, 0, 100), which normalised is the z row (0.707, 0, 0.707).
Layer Aimed(Point3 position, Point3 target) {
  Layer light = LightAt(position);
  light.transform.point_of_interest = target;
  return light;
}

// Adds a null layer for others to be parented to, and returns its index.
int AddNull(Composition& composition, Point3 position, Point3 scale = {100, 100, 100},
            Point3 orientation = {}, int parent = -1) {
  // Scale is in percent, so 100 leaves lengths alone and 200 doubles them. A parent of -1 means
  // none. The returned index is what a child stores as its parent, so the null has to be added
  // before the child is.
  Layer null = Layer::Av("null");
  null.transform.position = position;
  null.transform.scale = scale;
  null.transform.orientation = orientation;
  null.transform.parent = parent;
  return composition.Add(null);
}

// The position is in the parent's space: it is scaled and turned by the parent before the parent's
// own position is added.
Layer ChildOf(int parent, Point3 position) {
  Layer light = LightAt(position);
  light.transform.parent = parent;
  return light;
}

// Each case builds its layers in an empty composition and returns the index of the one to measure.
// With the parent at (10, 20, 0) and 200 percent, the child at (50, 25, -100) lands at (10 + 100,
// 20 + 50, -200). With a grandparent at (1, 2, 3), x becomes 1 + 10 + 0.5 * 4 = 13, so the whole
// chain of parents is applied and not just the nearest one.
TEST(CompositionTransform, LayerToWorldRows) {
  struct Case {
    std::string name;
    // Returns the index of the layer under test, which isn't the first one when the case adds
    // parents ahead of it.
    std::function<int(Composition&)> build;
    Rows expected;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"unturned", [](Composition& c) { return c.Add(LightAt({10, 20, -30})); }, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 20, -30}}}},
      // Turned about x by 90 degrees the light shines toward the top of the layer.
      {"orientation x 90", [](Composition& c) { return c.Add(Turned({90, 0, 0})); }, {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 0}}}},
      {"orientation y 90", [](Composition& c) { return c.Add(Turned({0, 90, 0})); }, {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}}}},
      {"orientation z 90", [](Composition& c) { return c.Add(Turned({0, 0, 90})); }, {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}}}},
      // x is turned first: the other order would give an x axis of (0, 1, 0).
      {"orientation x then y", [](Composition& c) { return c.Add(Turned({90, 90, 0})); }, {{{0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {0, 0, 0}}}},
      {"point of interest", [](Composition& c) { return c.Add(Aimed({0, 0, -100}, {100, 0, 0})); }, {{{kHalfRoot2, 0, -kHalfRoot2}, {0, 1, 0}, {kHalfRoot2, 0, kHalfRoot2}, {0, 0, -100}}}},
      {"scaled parent", [](Composition& c) { return c.Add(ChildOf(AddNull(c, {10, 20, 0}, {200, 200, 200}), {50, 25, -100})); }, {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {110, 70, -200}}}},
      {"turned parent", [](Composition& c) { return c.Add(ChildOf(AddNull(c, {}, {100, 100, 100}, {0, 0, 90}), {10, 0, 0})); }, {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 10, 0}}}},
      {"grandparent", [](Composition& c) { const int grand = AddNull(c, {1, 2, 3}); return c.Add(ChildOf(AddNull(c, {10, 0, 0}, {50, 50, 50}, {}, grand), {4, 0, 0})); }, {{{0.5, 0, 0}, {0, 0.5, 0}, {0, 0, 0.5}, {13, 2, 3}}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A new composition for each case, so that the parent indices stored by one case can't point
    // at layers left by another.
    Composition comp;
    const int index = c.build(comp);
    ExpectMatrix(comp.LayerToWorld(index, 0.0), c.expected, c.name);
  }
}

// Checks interpolation between position keys, then the two ways a bad parent is caught: by Add
// when the layer goes in, and by LayerToWorld when the parent is changed afterwards.
TEST(CompositionTransform, AnimatedPositionAndRefusedParents) {
  Composition comp;
  Layer l = LightAt({0, 0, 0});
  // Between the keys the value runs linearly: 2 s is half way from 1 s to 3 s, giving x = 20 and y
  // = 10. Outside them the nearest key holds, so x is 0 at 0 s and 40 at 9 s.
  l.transform.position.SetKeyframes({{1.0, {0, 0, -100}}, {3.0, {40, 20, -100}}});
  const int index = comp.Add(l);
  EXPECT_EQ(comp.LayerToWorld(index, 0.0).mat[3][0], 0.0);
  EXPECT_EQ(comp.LayerToWorld(index, 2.0).mat[3][0], 20.0);
  EXPECT_EQ(comp.LayerToWorld(index, 2.0).mat[3][1], 10.0);
  EXPECT_EQ(comp.LayerToWorld(index, 9.0).mat[3][0], 40.0);

  Layer orphan = LightAt({0, 0, 0});
  // One past the last layer already there, the smallest index that names no existing parent.
  orphan.transform.parent = comp.size();
  EXPECT_THROW(comp.Add(orphan), std::invalid_argument);
  // Writing through layer() goes round the check made by Add, so a layer can become its own
  // parent. LayerToWorld has to notice the loop and throw, as following the parents would
  // otherwise never end.
  comp.layer(index).transform.parent = index;
  EXPECT_THROW(comp.LayerToWorld(index, 0.0), std::logic_error);
}

// Each transform field may be keyframed, and the matrix is built from every field's value at the
// asked time: the aim from the position and point of interest at that time, and a parent's
// animated scale and turn passed to its child at that time.
TEST(CompositionTransform, AnimatedFieldsGiveTheMatrixAtTheAskedTime) {
  // Each case is measured at two times. In the last one, the parent's scale is 200 percent at 1 s
  // with no turn yet, so the child at x = 10 lands at x = 20; at 2 s it is 300 percent turned by
  // 90 degrees about z, so the child lands at y = 30.
  struct Case {
    std::string name;
    std::function<int(Composition&)> build;
    // Times in seconds, paired by index with expected. Some fall before the first key of the
    // field, as 0 s does for the point of interest keyed at 1 s and 3 s, where the first key's
    // value is expected.
    double seconds[2];
    Rows expected[2];
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"orientation", [](Composition& c) { Layer l = LightAt({5, 6, 7}); l.transform.orientation.SetKeyframes({{0.0, {0, 0, 0}}, {2.0, {0, 0, 90}}}); return c.Add(l); }, {1.0, 2.0}, {{{{kHalfRoot2, kHalfRoot2, 0}, {-kHalfRoot2, kHalfRoot2, 0}, {0, 0, 1}, {5, 6, 7}}}, {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 6, 7}}}}},
      {"point of interest", [](Composition& c) { Layer l = LightAt({0, 0, -100}); l.transform.point_of_interest = Point3{0, 0, 0}; l.transform.point_of_interest->SetKeyframes({{1.0, {0, 0, 0}}, {3.0, {200, 0, 0}}}); return c.Add(l); }, {0.0, 2.0}, {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -100}}}, {{{kHalfRoot2, 0, -kHalfRoot2}, {0, 1, 0}, {kHalfRoot2, 0, kHalfRoot2}, {0, 0, -100}}}}},
      // The target stays put while the light moves past it, so the aim turns with the position.
      {"moving light, fixed point of interest", [](Composition& c) { Layer l = LightAt({0, 0, 0}); l.transform.position.SetKeyframes({{0.0, {0, 0, -100}}, {2.0, {200, 0, -100}}}); l.transform.point_of_interest = Point3{100, 0, 0}; return c.Add(l); }, {0.0, 1.0}, {{{{kHalfRoot2, 0, -kHalfRoot2}, {0, 1, 0}, {kHalfRoot2, 0, kHalfRoot2}, {0, 0, -100}}}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {100, 0, -100}}}}},
      {"scaled and turned parent", [](Composition& c) { Layer parent = Layer::Av("null"); parent.transform.scale.SetKeyframes({{0.0, {100, 100, 100}}, {2.0, {300, 300, 300}}}); parent.transform.orientation.SetKeyframes({{1.0, {0, 0, 0}}, {2.0, {0, 0, 90}}}); Layer l = LightAt({10, 0, 0}); l.transform.parent = c.Add(parent); return c.Add(l); }, {1.0, 2.0}, {{{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {20, 0, 0}}}, {{{0, 3, 0}, {-3, 0, 0}, {0, 0, 3}, {0, 30, 0}}}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    Composition comp;
    const int index = c.build(comp);
    // Both times are asked of the same composition, so a matrix remembered from the first time
    // would fail at the second.
    for (int k = 0; k < 2; ++k) {
      ExpectMatrix(comp.LayerToWorld(index, c.seconds[k]), c.expected[k],
                   c.name + " at " + std::to_string(c.seconds[k]) + " s");
    }
  }
}

// Runs body inside a render call with a command context whose suites the host serves.
void InCall(simhost::InstrumentedHost& host, const std::function<void(CommandContext&)>& body) {
  // The call lives until InCall returns, so a caller that reads the host's ledger or log
  // afterwards sees them with the call and its context already ended.
  auto call = host.NewCall(PF_Cmd_RENDER);
  host.Run(*call, [&](simhost::Call& c) {
    // Built inside Run and destroyed before it returns, so the context never outlives the call
    // whose in_data and out_data it points to. A failed ASSERT in body leaves only body: the
    // render still returns PF_Err_NONE and the test goes on after InCall.
    CommandContext context(&c.in_data, &c.out_data, c.params.data(), nullptr);
    body(context);
    return PF_Err_NONE;
  });
}

// The composition time is the effect time plus the layer's start, counted in the scale asked for:
// 15/30 s with a start of 1.5 s gives 15 + 45 = 60, and 7/24 s with a start of 2 s gives 7 + 48 =
// 55. A negative start moves it back: 15 - 15 = 0.
TEST(CompositionSuites, EffectTimeMovesByTheLayerStart) {
  struct Case {
    double start_time;
    A_long what_time;
    A_u_long scale;
    A_long comp_time;
  };
  const Case cases[] = {{0.0, 15, 30, 15}, {1.5, 15, 30, 60}, {-0.5, 15, 30, 0}, {2.0, 7, 24, 55}};
  for (const Case& c : cases) {
    simhost::InstrumentedHost host;
    // Layer 0 is the layer the effect is applied to, present in a new host without being added, so
    // its start is the one the conversion uses.
    host.composition().layer(0).start_time = c.start_time;
    InCall(host, [&](CommandContext& context) {
      A_Time comp_time{};
      ASSERT_EQ(context.suites.PFInterface()->AEGP_ConvertEffectToCompTime(
                    context.in_data->effect_ref, c.what_time, c.scale, &comp_time),
                0);
      EXPECT_EQ(comp_time.value, c.comp_time) << c.start_time;
      // The answer has to come back in the caller's scale; the same instant in another scale would
      // make the value check above meaningless.
      EXPECT_EQ(comp_time.scale, c.scale);
    });
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

// The span is half open and in composition time: with 30 units to the second, 30 (1 s) is in, 59
// is in, and 60 (2 s) is out. In layer time the start is added first, so 30 means 1 s + 1 s = 2 s,
// which is already out.
TEST(CompositionSuites, VideoIsActiveInsideTheSpanWithTheSwitchOn) {
  simhost::InstrumentedHost host;
  Layer l = LightAt({0, 0, 0});
  l.in_point = 1.0;
  l.out_point = 2.0;
  l.start_time = 1.0;
  const int index = host.composition().Add(l);
  struct Case {
    bool video_on;
    AEGP_LTimeMode mode;
    A_long value;
    bool active;
  };
  const Case cases[] = {
      {true, AEGP_LTimeMode_CompTime, 27, false},
      {true, AEGP_LTimeMode_CompTime, 30, true},
      {true, AEGP_LTimeMode_CompTime, 59, true},
      {true, AEGP_LTimeMode_CompTime, 60, false},
      {false, AEGP_LTimeMode_CompTime, 45, false},
      // Layer time 0.5 s is composition time 1.5 s for a layer starting at 1 s.
      {true, AEGP_LTimeMode_LayerTime, 15, true},
      {true, AEGP_LTimeMode_LayerTime, 30, false},
  };
  for (const Case& c : cases) {
    // The same layer serves all cases, so the switch is set every time, not just when it is off.
    host.composition().layer(index).video_on = c.video_on;
    InCall(host, [&](CommandContext& context) {
      const A_Time time{c.value, 30};
      // Starts as neither 0 nor 1. If the call left it unwritten it would read as active, and the
      // cases that expect inactive would fail.
      A_Boolean active = 2;
      ASSERT_EQ(context.suites.Layer()->AEGP_IsVideoActive(host.composition().LayerHandle(index),
                                                           c.mode, &time, &active),
                0);
      EXPECT_EQ(active != 0, c.active) << c.value << " mode " << c.mode << " on " << c.video_on;
    });
  }
}

// Asks one spot light for its streams at 1 s, half way between keys at 0 s and 2 s: intensity is
// 50 and colour is half red, half blue. The cone values have no keys and come back as they were
// set.
TEST(CompositionSuites, StreamsAnswerTheirValueAtTheTime) {
  simhost::InstrumentedHost host;
  Layer l = Layer::Light(AEGP_LightType_SPOT, "spot");
  l.streams.intensity.SetKeyframes({{0.0, 0.0}, {2.0, 100.0}});
  l.streams.color.SetKeyframes({{0.0, {1, 0, 0}}, {2.0, {0, 0, 1}}});
  l.streams.cone_angle = 60.0;
  l.streams.cone_feather = 25.0;
  const int spot = host.composition().Add(l);
  InCall(host, [&](CommandContext& context) {
    const AEGP_StreamSuite4* streams = context.suites.Stream();
    const AEGP_LayerH handle = host.composition().LayerHandle(spot);
    // 30 units at 30 to the second. The log check at the end expects the same pair, value and
    // scale, unreduced.
    const A_Time one_second{30, 30};
    AEGP_StreamVal2 value{};
    // Starts as a type that none of the checks expects, so a type that matches must have been
    // written by the call.
    AEGP_StreamType type = AEGP_StreamType_NO_DATA;

    ASSERT_EQ(streams->AEGP_GetLayerStreamValue(handle, AEGP_LayerStream_INTENSITY,
                                                AEGP_LTimeMode_CompTime, &one_second, false, &value,
                                                &type),
              0);
    EXPECT_EQ(value.one_d, 50.0);
    EXPECT_EQ(type, AEGP_StreamType_OneD);

    ASSERT_EQ(
        streams->AEGP_GetLayerStreamValue(handle, AEGP_LayerStream_COLOR, AEGP_LTimeMode_CompTime,
                                          &one_second, false, &value, &type),
        0);
    EXPECT_EQ(type, AEGP_StreamType_COLOR);
    // The layer's colour is set with three components only; the stream's alpha is expected to be
    // filled in as opaque.
    EXPECT_EQ(value.color.alpha, 1.0);
    EXPECT_EQ(value.color.red, 0.5);
    EXPECT_EQ(value.color.green, 0.0);
    EXPECT_EQ(value.color.blue, 0.5);

    ASSERT_EQ(streams->AEGP_GetLayerStreamValue(handle, AEGP_LayerStream_CONE_ANGLE,
                                                AEGP_LTimeMode_CompTime, &one_second, false, &value,
                                                &type),
              0);
    EXPECT_EQ(value.one_d, 60.0);
    ASSERT_EQ(streams->AEGP_GetLayerStreamValue(handle, AEGP_LayerStream_CONE_FEATHER,
                                                AEGP_LTimeMode_CompTime, &one_second, false, &value,
                                                &type),
              0);
    EXPECT_EQ(value.one_d, 25.0);

    // Streams a light does not have, and any stream of a layer that is no light.
    EXPECT_NE(
        streams->AEGP_GetLayerStreamValue(handle, AEGP_LayerStream_OPACITY, AEGP_LTimeMode_CompTime,
                                          &one_second, false, &value, &type),
        0);
    // Layer 0 is the effect's own layer and no light, so even a stream that lights do have is
    // refused for it.
    EXPECT_NE(streams->AEGP_GetLayerStreamValue(host.composition().LayerHandle(0),
                                                AEGP_LayerStream_INTENSITY, AEGP_LTimeMode_CompTime,
                                                &one_second, false, &value, &type),
              0);
  });
  const auto logged = host.log().Of("AEGP_GetLayerStreamValue");
  // Four answered calls and two refused ones: refusals are logged too. This is an ASSERT because
  // the lines after it index into the list.
  ASSERT_EQ(logged.size(), 6u);
  EXPECT_EQ(logged[0].text, "spot");
  // Layer index, stream, time mode, time value and scale, pre-expression flag.
  EXPECT_EQ(logged[0].ints, (std::vector<int64_t>{spot, AEGP_LayerStream_INTENSITY,
                                                  AEGP_LTimeMode_CompTime, 30, 30, 0}));
}

// One call of every AEGP function the effect uses, each reporting its result.
struct AegpCall {
  // Used both to order a failure and to find the calls in the log, so it has to match the host's
  // own name for the function letter for letter.
  const char* service;
  // Makes the call exactly once and returns its result, dropping what it answered. A second call
  // in here would upset both the ordered failure and the count of logged calls.
  std::function<A_Err(CommandContext&, simhost::Composition&)> make;
};

// At namespace scope because the lambdas below capture nothing yet need its address.
const A_Time kZero{0, 30};

// The entries that use index 1 need a light added after the host's own layer 0; the caller must do
// that before making any of them. A function added to the effect's use needs an entry here to have
// its failure tested.
std::vector<AegpCall> EveryAegpCall() {
  return {
      {"AEGP_ConvertEffectToCompTime",
       [](CommandContext& c, Composition&) {
         A_Time t{};
         return c.suites.PFInterface()->AEGP_ConvertEffectToCompTime(c.in_data->effect_ref, 0, 30,
                                                                     &t);
       }},
      {"AEGP_GetEffectLayer",
       [](CommandContext& c, Composition&) {
         AEGP_LayerH layer = nullptr;
         return c.suites.PFInterface()->AEGP_GetEffectLayer(c.in_data->effect_ref, &layer);
       }},
      {"AEGP_GetLayerParentComp",
       [](CommandContext& c, Composition& comp) {
         AEGP_CompH h = nullptr;
         return c.suites.Layer()->AEGP_GetLayerParentComp(comp.LayerHandle(0), &h);
       }},
      {"AEGP_GetCompNumLayers",
       [](CommandContext& c, Composition& comp) {
         A_long n = 0;
         return c.suites.Layer()->AEGP_GetCompNumLayers(comp.handle(), &n);
       }},
      {"AEGP_GetCompLayerByIndex",
       [](CommandContext& c, Composition& comp) {
         AEGP_LayerH layer = nullptr;
         return c.suites.Layer()->AEGP_GetCompLayerByIndex(comp.handle(), 1, &layer);
       }},
      {"AEGP_IsVideoActive",
       [](CommandContext& c, Composition& comp) {
         A_Boolean active = 0;
         return c.suites.Layer()->AEGP_IsVideoActive(comp.LayerHandle(1), AEGP_LTimeMode_CompTime,
                                                     &kZero, &active);
       }},
      {"AEGP_GetLayerObjectType",
       [](CommandContext& c, Composition& comp) {
         AEGP_ObjectType type = 0;
         return c.suites.Layer()->AEGP_GetLayerObjectType(comp.LayerHandle(1), &type);
       }},
      {"AEGP_GetLayerToWorldXformFromView",
       [](CommandContext& c, Composition& comp) {
         A_Matrix4 m{};
         return c.suites.Layer()->AEGP_GetLayerToWorldXformFromView(comp.LayerHandle(1), &kZero,
                                                                    &kZero, &m);
       }},
      {"AEGP_GetLightType",
       [](CommandContext& c, Composition& comp) {
         AEGP_LightType type = 0;
         return c.suites.Light()->AEGP_GetLightType(comp.LayerHandle(1), &type);
       }},
      {"AEGP_GetLayerStreamValue",
       [](CommandContext& c, Composition& comp) {
         AEGP_StreamVal2 value{};
         AEGP_StreamType type = 0;
         return c.suites.Stream()->AEGP_GetLayerStreamValue(
             comp.LayerHandle(1), AEGP_LayerStream_INTENSITY, AEGP_LTimeMode_CompTime, &kZero,
             false, &value, &type);
       }},
  };
}

// Each function is called three times: it succeeds, fails with the ordered error, then succeeds
// again, which shows that the failure is used up by one call and leaves nothing behind.
TEST(CompositionSuites, EveryCallSucceedsAndCanBeFailedOnDemand) {
  for (const AegpCall& aegp : EveryAegpCall()) {
    // A host for each function, so that no ordered failure or log entry carries over to the next.
    simhost::InstrumentedHost host;
    // Becomes layer 1, the light that the entries of EveryAegpCall ask about.
    host.composition().Add(LightAt({0, 0, 0}));
    InCall(host, [&](CommandContext& context) {
      EXPECT_EQ(aegp.make(context, host.composition()), 0) << aegp.service;
      // PF_Interrupt_CANCEL is passed through unchanged, so the effect can be shown any particular
      // error and not just some nonzero one.
      host.faults().FailCall(aegp.service, 1, PF_Interrupt_CANCEL);
      EXPECT_EQ(aegp.make(context, host.composition()), PF_Interrupt_CANCEL) << aegp.service;
      EXPECT_EQ(aegp.make(context, host.composition()), 0) << aegp.service;
    });
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
    const auto logged = host.log().Of(aegp.service);
    ASSERT_EQ(logged.size(), 3u) << aegp.service;
    // The failed call is logged along with the others, in order and with the result the caller
    // got.
    EXPECT_EQ(logged[1].result, PF_Interrupt_CANCEL) << aegp.service;
  }
}

TEST(CompositionSuites, StrayHandlesAreRefusedAndRecorded) {
  simhost::InstrumentedHost host;
  // Its address is valid memory but belongs to no layer or composition of the host, and it stands
  // in for both kinds of handle.
  int not_a_layer = 0;
  InCall(host, [&](CommandContext& context) {
    const auto stray_layer = reinterpret_cast<AEGP_LayerH>(&not_a_layer);
    const auto stray_comp = reinterpret_cast<AEGP_CompH>(&not_a_layer);
    AEGP_ObjectType type = 0;
    EXPECT_NE(context.suites.Layer()->AEGP_GetLayerObjectType(stray_layer, &type), 0);
    A_long n = 0;
    EXPECT_NE(context.suites.Layer()->AEGP_GetCompNumLayers(stray_comp, &n), 0);
    AEGP_LightType light_type = 0;
    // A layer of ours that is no light has no light type.
    EXPECT_NE(
        context.suites.Light()->AEGP_GetLightType(host.composition().LayerHandle(0), &light_type),
        0);
    AEGP_LayerH layer = nullptr;
    // Nothing was added, so layer 0 is the only one and index 1 is just past the end.
    EXPECT_NE(
        context.suites.Layer()->AEGP_GetCompLayerByIndex(host.composition().handle(), 1, &layer),
        0);
  });
  // Four calls are refused but two violations are expected, matching the two foreign handles.
  // Asking a real layer for a light type it lacks, or for an index out of range, is an ordinary
  // error.
  EXPECT_EQ(host.ledger().Violations().size(), 2u) << host.ledger().Report();
}

// A call can succeed and still hand back null, which is a different case for the effect than an
// error code. Each of the three flags below affects one of the three calls made.
TEST(CompositionSuites, NullAnswersWithoutError) {
  simhost::InstrumentedHost host;
  Composition& comp = host.composition();
  comp.Add(LightAt({0, 0, 0}));
  comp.layer(1).answers_null = true;
  comp.effect_layer_answers_null = true;
  comp.parent_comp_answers_null = true;
  InCall(host, [&](CommandContext& context) {
    AEGP_LayerH layer = comp.LayerHandle(1);
    EXPECT_EQ(
        context.suites.PFInterface()->AEGP_GetEffectLayer(context.in_data->effect_ref, &layer), 0);
    EXPECT_EQ(layer, nullptr);
    // Filled with a real handle first, so a null found afterwards must have been written by the
    // call.
    AEGP_CompH comp_handle = comp.handle();
    EXPECT_EQ(context.suites.Layer()->AEGP_GetLayerParentComp(comp.LayerHandle(0), &comp_handle),
              0);
    EXPECT_EQ(comp_handle, nullptr);
    // Filled again, because the call to AEGP_GetEffectLayer has just left it null and the next
    // check would pass without anything being written.
    layer = comp.LayerHandle(0);
    EXPECT_EQ(context.suites.Layer()->AEGP_GetCompLayerByIndex(comp.handle(), 1, &layer), 0);
    EXPECT_EQ(layer, nullptr);
  });
}

}  // namespace
