// Whole frames through MainEntry lit by the simulated host's composition: its lights replace
// the effect light, a composition without lights falls back to it, a black composition light
// leaves the surface black, and a suite the host lacks ends the render with its code and
// nothing held. The surface is flat (a longevity under one frame), so only the light changes
// the layer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hostapi/visit_pixel_format.h"
#include "support/frame_host.h"

namespace {

using testing_support::DepthName;
using testing_support::FrameHost;
using testing_support::kAllDepths;
using testing_support::PixelBytes;
using testing_support::UnitAt;

// Ambient light only, so that the lit colour is the source times the ambient sum.
void FlatAmbientMaterial(FrameHost& frame) {
  frame.Set("Longevity (sec)", 0.02);
  frame.Set("Ambient", 100.0);
  frame.Set("Diffuse", 0.0);
  frame.Set("Specular", 0.0);
}

simhost::Layer CompLight(AEGP_LightType type, double intensity) {
  simhost::Layer light = simhost::Layer::Light(type, "lamp");
  light.transform.position = simhost::Point3{16, 12, -100};
  light.streams.intensity = intensity;
  return light;
}

// What a channel may lose on its way through the 0..1 range and back: the integer depths
// truncate, so up to one level (and a hair for the rounding of 1/255).
double Level(PF_PixelFormat format) {
  return VisitPixelFormat(
      format, [](auto depth) { return depth.kBounded ? 1.0001 / depth.kChannelMax : 1e-7; },
      [] { return 0.0; });
}

class SceneRenderTest : public testing::TestWithParam<PF_PixelFormat> {};

INSTANTIATE_TEST_SUITE_P(Depths, SceneRenderTest, testing::ValuesIn(kAllDepths),
                         [](const testing::TestParamInfo<PF_PixelFormat>& param_info) {
                           return std::string(DepthName(param_info.param));
                         });

TEST_P(SceneRenderTest, CompositionAmbientLightReplacesTheEffectLight) {
  struct Case {
    const char* using_choice;
    AEGP_LightType type;
    double intensity;
    // The light hangs from a parent scaled to 0, and the surface takes diffuse light.
    bool zero_scaled_parent;
    // What the source is multiplied by: the composition's ambient light at its intensity, or
    // the effect light's white ambient light at full strength. A composition whose one light
    // is black leaves the surface black: it did offer a light, so there is no fallback. A spot
    // light folded to a point by its parent has no axis to shine along and lights nothing.
    double factor;
  };
  // clang-format off
  const Case cases[] = {
      {"AE Lights", AEGP_LightType_AMBIENT, 50, false, 0.5},
      {"AE Lights", AEGP_LightType_POINT, 0, false, 0.0},
      {"Effect Light", AEGP_LightType_AMBIENT, 50, false, 1.0},
      {"AE Lights", AEGP_LightType_SPOT, 100, true, 0.0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.using_choice) + " at " + std::to_string(c.intensity) +
                 (c.zero_scaled_parent ? " under a parent scaled to 0" : ""));
    FrameHost frame;
    FlatAmbientMaterial(frame);
    frame.Set("Using", simhost::ChoiceName{c.using_choice});
    simhost::Layer light = CompLight(c.type, c.intensity);
    if (c.zero_scaled_parent) {
      frame.Set("Diffuse", 100.0);
      simhost::Layer parent = simhost::Layer::Av("null");
      parent.transform.position = light.transform.position;
      parent.transform.scale = simhost::Point3{0, 0, 0};
      light.transform.parent = frame.host().composition().Add(parent);
    }
    frame.host().composition().Add(light);
    const simhost::RenderResult result = frame.Render(GetParam());
    ASSERT_EQ(result.err, PF_Err_NONE);
    const simhost::World input =
        simhost::MakeLayerWorld(*frame.layer().At(300), GetParam(), {1, 1}, {1, 1},
                                PF_LRect{0, 0, frame.layer().width(), frame.layer().height()});
    for (A_long y = 0; y < input.height(); ++y) {
      for (A_long x = 0; x < input.width(); ++x) {
        const auto out = UnitAt(*result.output, x, y);
        const auto in = UnitAt(input, x, y);
        ASSERT_EQ(out.alpha, in.alpha) << x << "," << y;
        ASSERT_NEAR(out.red, in.red * c.factor, Level(GetParam())) << x << "," << y;
        ASSERT_NEAR(out.blue, in.blue * c.factor, Level(GetParam())) << x << "," << y;
      }
    }
    EXPECT_TRUE(frame.host().ledger().Balanced()) << frame.host().ledger().Report();
  }
}

TEST_P(SceneRenderTest, CompositionWithoutLightsRendersAsTheEffectLight) {
  std::string frames[2];
  const char* choices[2] = {"Effect Light", "AE Lights"};
  for (int i = 0; i < 2; ++i) {
    FrameHost frame;
    frame.Set("Longevity (sec)", 0.02);
    frame.Set("Diffuse", 60.0);
    frame.Set("Using", simhost::ChoiceName{choices[i]});
    simhost::Layer off = simhost::Layer::Light(AEGP_LightType_POINT, "off");
    off.video_on = false;
    frame.host().composition().Add(off);
    const simhost::RenderResult result = frame.Render(GetParam());
    ASSERT_EQ(result.err, PF_Err_NONE) << choices[i];
    frames[i] = PixelBytes(*result.output);
  }
  EXPECT_EQ(frames[0], frames[1]);
}

TEST_P(SceneRenderTest, MissingLightSuiteEndsTheRenderWithNothingHeld) {
  FrameHost frame;
  frame.Set("Longevity (sec)", 0.02);
  frame.Set("Using", simhost::ChoiceName{"AE Lights"});
  frame.host().composition().Add(CompLight(AEGP_LightType_SPOT, 100));
  frame.host().faults().MakeSuiteAbsent(kAEGPLightSuite, kAEGPLightSuiteVersion1);
  const simhost::RenderResult result = frame.Render(GetParam());
  EXPECT_EQ(result.err, PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_TRUE(frame.host().ledger().Balanced()) << frame.host().ledger().Report();
}

}  // namespace
