// The light-building step on the simulated host with the effect's declared controls: every
// control read at the render's time, the lamp placed from a reduced-resolution host's point, the
// colour read at each depth, the choice between the effect light and the composition's lights
// with the fallback, and the rig given back on every path. The arithmetic of the material and of
// the effect light's direction, lamp and colour is worked on plain values in
// tests/light/effect_light_test.cpp.
#include "render/light_building.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "entry/main_entry.h"
#include "host_calls/command_context.h"
#include "host_calls/host_error.h"
#include "params/param_index.h"
#include "simhost/instruments/instrumented_host.h"
#include "support/alloc_probe.h"
#include "support/effect_host.h"

namespace {

using simhost::Layer;
using simhost::Point3;

// Where the rig places things: the factors from host to layer pixels, the layer's extent (which
// sets the lamp's height) and the origin offset. Full resolution, 64 x 48, no offset unless a
// test says otherwise.
struct Frame {
  double inverse_scale_x = 1;
  double inverse_scale_y = 1;
  double extent_width = 64;
  double extent_height = 48;
  double origin_offset_x = 0;
  double origin_offset_y = 0;
};

struct Built {
  double ambient = 0, diffuse = 0, specular = 0, metal = 0, exponent = 0;
  int light_count = 0;
  int lights_offered = 0;
  bool has_ambient = false;
  ColorRgb ambient_sum;
  std::vector<LightSource> lights;
};

Built Snapshot(const LightRig& rig) {
  Built b;
  b.ambient = rig.ambient();
  b.diffuse = rig.diffuse();
  b.specular = rig.specular();
  b.metal = rig.metal();
  b.exponent = rig.specular_exponent();
  b.light_count = rig.light_count();
  b.lights_offered = rig.lights_offered();
  b.has_ambient = rig.has_ambient();
  b.ambient_sum = rig.ambient_sum();
  for (std::uint16_t i = 0; i < rig.light_count(); ++i) {
    b.lights.push_back(rig.light(i));
  }
  return b;
}

simhost::HostSettings Settings() {
  simhost::HostSettings settings;
  settings.layer_width = 64;
  settings.layer_height = 48;
  return settings;
}

// The effect's controls declared on a host; diffuse and specular at 100 % so a stored light's
// colour products equal its colour.
class LightHost {
 public:
  explicit LightHost(simhost::HostSettings settings = Settings()) : host_(std::move(settings)) {
    Set(kParamDiffuse, 100);
    Set(kParamSpecular, 100);
  }

  simhost::InstrumentedHost& host() { return host_; }
  void Set(PF_ParamIndex index, const simhost::ControlValue& value) {
    host_.params().SetValue(index, value);
  }

  // Runs body inside a render call with the call's command context.
  void InRender(const std::function<void(CommandContext&)>& body) {
    auto call = host_.NewCall(PF_Cmd_RENDER);
    host_.Run(*call, [&](simhost::Call& c) {
      CommandContext context(&c.in_data, &c.out_data, c.params.data(), c.output);
      body(context);
      return PF_Err_NONE;
    });
  }

  template <typename Pixel = PF_Pixel8>
  Built Build(const Frame& f = {}) {
    Built built;
    host_.log().Clear();
    InRender([&](CommandContext& context) {
      const std::unique_ptr<LightRig> rig =
          BuildLightRig<Pixel>(context, f.inverse_scale_x, f.inverse_scale_y, f.extent_width,
                               f.extent_height, f.origin_offset_x, f.origin_offset_y);
      built = Snapshot(*rig);
    });
    EXPECT_TRUE(host_.ledger().Balanced()) << host_.ledger().Report();
    return built;
  }

 private:
  testing_support::EffectHost host_;
};

void ExpectVector(const Vector3& v, const Vector3& expected, const std::string& what) {
  EXPECT_NEAR(v.x, expected.x, 1e-12) << what;
  EXPECT_NEAR(v.y, expected.y, 1e-12) << what;
  EXPECT_NEAR(v.z, expected.z, 1e-12) << what;
}

TEST(EffectLight, PointLampPlacedInShadingSpace) {
  simhost::HostSettings settings = Settings();
  settings.downsample_x = {1, 2};
  settings.downsample_y = {1, 2};
  struct Case {
    double height;
    double z;
  };
  // The lamp's height is half the layer's extent (64 + 48) times the height fraction.
  const Case cases[] = {{0, 0}, {-50, -28}, {100, 56}};
  for (const Case& c : cases) {
    LightHost host(settings);
    host.Set(kParamLightType, kLightTypePoint);
    host.Set(kParamLightHeight, c.height);
    host.Set(kParamLightPosition, simhost::LayerPoint{20, 10});
    const Built b = host.Build(Frame{2, 2, 64, 48, -5, -3});
    ASSERT_EQ(b.light_count, 1);
    EXPECT_EQ(b.lights[0].type, LightType::kPoint);
    ExpectVector(b.lights[0].position, {15, 7, c.z}, "height " + std::to_string(c.height));
  }
}

// Half intensity on (1, 0.2, 0): 8 bits carry 51/255 exactly, 16 bits truncate 0.2 x 32768,
// float keeps the single-precision 0.2.
template <typename Pixel>
double HalfIntensityGreen();
template <>
double HalfIntensityGreen<PF_Pixel8>() {
  return 0.1;
}
template <>
double HalfIntensityGreen<PF_Pixel16>() {
  return 6553 * 0.5 / 32768;
}
template <>
double HalfIntensityGreen<PF_PixelFloat>() {
  return static_cast<double>(0.2f) * 0.5;
}

template <typename Pixel>
class EffectLightDepth : public testing::Test {};

using Depths = testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(EffectLightDepth, Depths);

TYPED_TEST(EffectLightDepth, ColourReadAtTheRenderDepth) {
  LightHost host;
  host.Set(kParamLightIntensity, 50);
  host.Set(kParamLightColor, simhost::Rgba(1.0f, 0.2f, 0.0f, 0.0f));
  const Built b = host.template Build<TypeParam>();
  ASSERT_EQ(b.light_count, 1);
  EXPECT_NEAR(b.lights[0].diffuse_color.red, 0.5, 1e-15);
  EXPECT_NEAR(b.lights[0].diffuse_color.green, HalfIntensityGreen<TypeParam>(), 1e-15);
  EXPECT_EQ(b.lights[0].diffuse_color.blue, 0.0);
}

// Every control that can vary animated from a wrong value at time 0 to the worked one at time
// 60, built at time 60: a read at any other time shows in the rig. "Using" and "Light Type"
// cannot vary over time.
TEST(EffectLight, EveryControlReadAtTheRendersTime) {
  simhost::HostSettings settings = Settings();
  settings.current_time = 60;
  LightHost host(settings);
  simhost::ParamStore& params = host.host().params();
  const auto animate = [&](PF_ParamIndex index, const simhost::ControlValue& at_zero,
                           const simhost::ControlValue& at_sixty) {
    params.SetKeyframes(index, {{0, at_zero}, {60, at_sixty}}, settings.time_scale);
  };
  animate(kParamAmbient, 0.0, 40.0);
  animate(kParamDiffuse, 0.0, 70.0);
  animate(kParamSpecular, 0.0, 30.0);
  animate(kParamRoughness, 0.5, 0.25);
  animate(kParamMetal, 0.0, 20.0);
  host.Set(kParamLightType, kLightTypePoint);
  animate(kParamLightHeight, 0.0, 50.0);
  animate(kParamLightDirection, 0.0, 90.0);
  animate(kParamLightPosition, simhost::LayerPoint{0, 0}, simhost::LayerPoint{20, 10});
  animate(kParamLightIntensity, 0.0, 50.0);
  animate(kParamLightColor, simhost::Rgba(0.0f, 0.0f, 1.0f), simhost::Rgba(1.0f, 0.2f, 0.0f));

  const Built b = host.Build<PF_PixelFloat>();
  EXPECT_NEAR(b.ambient, 0.4, 1e-15);
  EXPECT_NEAR(b.diffuse, 0.7, 1e-15);
  EXPECT_NEAR(b.specular, 0.3, 1e-15);
  EXPECT_NEAR(b.metal, 0.2, 1e-15);
  EXPECT_EQ(b.exponent, 4.0);
  ASSERT_EQ(b.light_count, 1);
  const LightSource& l = b.lights[0];
  EXPECT_EQ(l.type, LightType::kPoint);
  // Height 50 % at 90 degrees: (0.5, 0, 0.5) normalised; the lamp at half of (64 + 48) / 2.
  ExpectVector(l.direction, {std::sqrt(0.5), 0, std::sqrt(0.5)}, "direction");
  ExpectVector(l.position, {20, 10, 28}, "position");
  EXPECT_NEAR(l.diffuse_color.red, 0.7 * 0.5, 1e-15);
  EXPECT_NEAR(l.diffuse_color.green, 0.7 * 0.5 * static_cast<double>(0.2f), 1e-15);
  EXPECT_EQ(l.diffuse_color.blue, 0.0);
}

Layer CompLight(double x) {
  Layer l = Layer::Light(AEGP_LightType_POINT, "lamp");
  l.transform.position = Point3{x, 0, -10};
  return l;
}

TEST(EffectLight, EffectOrCompositionLights) {
  struct Case {
    std::string name;
    A_long using_choice;
    std::function<void(simhost::InstrumentedHost&)> build;
    int stored;
    bool ambient;
    // Type of the first stored light, and whether the effect light is last.
    LightType first;
    bool effect_light_last;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"effect light never searches", kUsingEffectLight, [](simhost::InstrumentedHost& h) { h.composition().Add(CompLight(7)); }, 1, true, LightType::kParallel, true},
      {"no composition lights falls back", kUsingCompLights, [](simhost::InstrumentedHost&) {}, 1, true, LightType::kParallel, true},
      {"composition light only", kUsingCompLights, [](simhost::InstrumentedHost& h) { h.composition().Add(CompLight(7)); }, 1, false, LightType::kPoint, false},
      {"black composition light, no fallback", kUsingCompLights, [](simhost::InstrumentedHost& h) { Layer l = CompLight(7); l.streams.intensity = 0.0; h.composition().Add(l); }, 0, false, LightType::kParallel, false},
      // The second light's first stream fails: the first light stays beside the effect light.
      {"failure part-way keeps lights", kUsingCompLights, [](simhost::InstrumentedHost& h) { h.composition().Add(CompLight(7)); h.composition().Add(CompLight(8)); h.faults().FailCall("AEGP_GetLayerStreamValue", 3, PF_Err_INTERNAL_STRUCT_DAMAGED); }, 2, true, LightType::kPoint, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    LightHost host;
    host.Set(kParamUsing, c.using_choice);
    c.build(host.host());
    const Built b = host.Build();
    ASSERT_EQ(b.light_count, c.stored) << c.name;
    EXPECT_EQ(b.has_ambient, c.ambient) << c.name;
    if (c.stored > 0) {
      EXPECT_EQ(b.lights.front().type, c.first) << c.name;
      EXPECT_EQ(b.lights.back().type == LightType::kParallel, c.effect_light_last) << c.name;
    }
    if (c.first == LightType::kPoint) {
      EXPECT_EQ(b.lights.front().position.x, 7.0) << c.name;
    }
    const bool searched = host.host().log().Count("AEGP_ConvertEffectToCompTime") > 0;
    EXPECT_EQ(searched, c.using_choice == kUsingCompLights) << c.name;
  }
}

TEST(EffectLight, RigGivenBackOnEveryPath) {
  LightHost host;
  host.Set(kParamUsing, kUsingCompLights);
  host.host().composition().Add(CompLight(7));

  host.InRender([&](CommandContext& context) {
    {
      alloc_probe::Scope probe;
      BuildLightRig<PF_Pixel8>(context, 1, 1, 64, 48, 0, 0).reset();
      EXPECT_EQ(probe.outstanding(), 0);
    }
    {
      // The rig is the first thing built on the heap; its failure passes as std::bad_alloc.
      alloc_probe::Scope probe;
      alloc_probe::FailAllocation(1);
      EXPECT_THROW(BuildLightRig<PF_Pixel8>(context, 1, 1, 64, 48, 0, 0), std::bad_alloc);
      EXPECT_TRUE(alloc_probe::Fired());
      EXPECT_EQ(probe.outstanding(), 0);
    }
  });
  EXPECT_TRUE(host.host().ledger().Balanced()) << host.host().ledger().Report();

  // A suite missing after the rig was made: its code passes and the rig is freed. The Light
  // suite is asked for by the composition's light; the colour suite by the 16-bit colour of the
  // effect light, reached here because the composition search fails first.
  struct Missing {
    const char* name;
    int32_t version;
    const char* failing_call;
  };
  const Missing missing[] = {
      {kAEGPLightSuite, kAEGPLightSuiteVersion1, nullptr},
      {kPFColorParamSuite, kPFColorParamSuiteVersion1, "AEGP_GetEffectLayer"},
  };
  for (const Missing& m : missing) {
    LightHost h;
    h.Set(kParamUsing, kUsingCompLights);
    h.host().composition().Add(CompLight(7));
    h.host().faults().MakeSuiteAbsent(m.name, m.version);
    if (m.failing_call != nullptr) {
      h.host().faults().FailCall(m.failing_call, 1, PF_Err_INTERNAL_STRUCT_DAMAGED);
    }
    h.InRender([&](CommandContext& context) {
      alloc_probe::Scope probe;
      try {
        BuildLightRig<PF_Pixel16>(context, 1, 1, 64, 48, 0, 0);
        ADD_FAILURE() << m.name << " missing went unnoticed";
      } catch (const HostError& error) {
        EXPECT_EQ(error.code, PF_Err_BAD_CALLBACK_PARAM) << m.name;
      }
      EXPECT_EQ(probe.outstanding(), 0) << m.name;
    });
    EXPECT_TRUE(h.host().ledger().Balanced()) << m.name << "\n" << h.host().ledger().Report();
  }
}

}  // namespace
