/*
 * Drives the per-pixel part of a render against a simulated host, at 8-bit, 16-bit and float
 * depth. RenderCall sizes a call and fills its input, RunInContext wraps the test's body in a
 * CommandContext, and IterateWithJob builds a job from the rig and the height field and iterates
 * it into the output. Tests then judge the returned error code, the output pixels, and the host's
 * log of calls and ledger of suites. Order matters in the setup: faults go in before the run, and
 * a thread count other than one goes in after RenderCall, which resets it.
 */
#include "render/pixel_iteration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/height_field_view.h"
#include "core/host_maths.h"
#include "core/pixel_scale.h"
#include "core/pixel_traits.h"
#include "core/render_geometry.h"
#include "host_calls/call_records.h"
#include "host_calls/command_context.h"
#include "host_calls/host_error.h"
#include "light/light_rig.h"
#include "pixel/pixel_job.h"
#include "simhost/instruments/instrumented_host.h"

namespace {

using simhost::Call;
using Host = simhost::InstrumentedHost;
using simhost::World;

// Runs body with a command context built from a render call's records, as MainEntry would.
PF_Err RunInContext(Host& host, Call& call,
                    const std::function<PF_Err(CommandContext&, Call&)>& body) {
  // The context lives inside the try block, so it is destroyed, and gives back the suites it
  // holds, before Run returns. Ledger checks placed after this call rely on that.
  return host.Run(call, [&](Call& c) -> PF_Err {
    try {
      CommandContext context(&c.in_data, &c.out_data, c.params.data(), c.output_world()->def());
      // The constructor is handed only the output world, so the input is set here; IterateWithJob
      // dereferences it for the geometry and passes it to the job.
      context.input = c.input_world()->def();
      return body(context, c);
    } catch (const HostError& error) {
      // A HostError thrown anywhere in the body becomes the call's result, which lets a test
      // compare a throw and a returned error in the same way.
      return error.code;
    }
  });
}

// The sampling suite of the depth, the job of the call's quality and the iteration, as the
// render driver runs them.
template <typename Pixel>
PF_Err IterateWithJob(CommandContext& context, const LightRig& rig, double displacement,
                      World& field) {
  const PixelScale scale(GridOf(*context.in_data));
  const RenderGeometry geometry(LayerSizeOf(*context.in_data), scale, PlacementOf(*context.input),
                                PlacementOf(*context.output), false,
                                MathsOf(context.in_data->utils->ansi));
  // The suite comes from the context, not from a local holder, so it stays held after the
  // iteration. If the host lacks it, Get throws and no job is made.
  const auto& samplers = *context.suites.Get<typename PixelTraits<Pixel>::SamplingSuite>();
  // One value feeds both the job and the iteration, so the two cannot disagree about the quality.
  const SampleQuality quality = context.high_quality ? SampleQuality::kHigh : SampleQuality::kDraft;
  // Declared before the job that is built with it, so it outlives both the job and the iteration.
  std::vector<PF_Fixed> flat_places;
  const PixelJob<Pixel> job = MakePixelJob<Pixel>(
      rig, displacement, MathsOf(context.in_data->utils->ansi), HeightFieldView(*field.def()),
      scale, geometry, context.in_data->effect_ref, context.input, samplers, quality, flat_places);
  return IteratePixels<Pixel>(context, job, quality);
}

template <typename Pixel>
class PixelStage : public ::testing::Test {};
using Depths = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(PixelStage, Depths);

// Looks the suite up in the host's registry, past the context, so the lookup adds nothing to the
// acquisitions the ledger counts. The result is null when no such suite is registered.
template <typename Pixel>
const typename PixelTraits<Pixel>::SamplingSuite* RegisteredSuite(Host& host) {
  return static_cast<const typename PixelTraits<Pixel>::SamplingSuite*>(
      host.suites().Find({PixelTraits<Pixel>::kSamplingSuiteName, 1}));
}

TYPED_TEST(PixelStage, TheDepthsSamplingSuiteIsTakenOnceAndHeldUntilTheCallEnds) {
  using Suite = typename PixelTraits<TypeParam>::SamplingSuite;
  Host host;
  const simhost::SuiteKey key{PixelTraits<TypeParam>::kSamplingSuiteName, 1};
  const auto* suite = RegisteredSuite<TypeParam>(host);
  ASSERT_NE(suite, nullptr);
  RunInContext(host, *host.NewCall(PF_Cmd_RENDER), [&](CommandContext& context, Call&) -> PF_Err {
    EXPECT_EQ(context.suites.Get<Suite>(), suite);
    // The second request must be met from what the context already holds: the same pointer, with
    // the ledger still at one acquisition.
    EXPECT_EQ(context.suites.Get<Suite>(), suite);
    EXPECT_EQ(host.ledger().Suite(key).acquired, 1);
    EXPECT_EQ(host.ledger().Suite(key).released, 0);
    return PF_Err_NONE;
  });
  EXPECT_EQ(host.ledger().Suite(key).released, 1);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

TYPED_TEST(PixelStage, MissingSamplingSuiteThrows516) {
  Host host;
  host.faults().MakeSuiteAbsent(PixelTraits<TypeParam>::kSamplingSuiteName, 1);
  const PF_Err err = RunInContext(
      host, *host.NewCall(PF_Cmd_RENDER), [&](CommandContext& context, Call&) -> PF_Err {
        context.suites.Get<typename PixelTraits<TypeParam>::SamplingSuite>();
        // Reached only if Get returns; normally its exception leaves the lambda and RunInContext
        // turns it into the code checked below.
        ADD_FAILURE() << "no throw";
        return PF_Err_NONE;
      });
  EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

template <typename Pixel>
std::unique_ptr<Call> RenderCall(Host& host, A_long width, A_long height, PF_Quality quality) {
  host.settings().pixel_format = PixelTraits<Pixel>::kPixelFormat;
  host.settings().layer_width = width;
  host.settings().layer_height = height;
  host.settings().quality = quality;
  // Tests that want threads say so, in their name too.
  host.settings().iterator_threads = 1;
  auto call = host.NewCall(PF_Cmd_RENDER);
  // Green and blue hold the pixel's own x and y, so a pixel that lands in the wrong place shows.
  // At (3, 2) the values are alpha 197, red 23, green 3, blue 2. The largest size used here, 33 x
  // 21, gives a red of at most 32 + 200 = 232 and an alpha of at least 168, so 8 bits hold them
  // all.
  call->input_world()->ForEach<Pixel>([](A_long x, A_long y, Pixel& p) {
    p.alpha = static_cast<decltype(p.alpha)>(200 - x);
    p.red = static_cast<decltype(p.red)>(x + 10 * y);
    p.green = static_cast<decltype(p.green)>(x);
    p.blue = static_cast<decltype(p.blue)>(y);
  });
  return call;
}

// Runs the pixel stage of a render over the call's worlds: samplers, job, iteration, with a rig
// of ambient light only, the height field given.
template <typename Pixel>
PF_Err RunPixelStage(Host& host, Call& call, World& field, double ambient, double displacement,
                     const std::function<void(CommandContext&)>& after = nullptr) {
  return RunInContext(host, call, [&](CommandContext& context, Call&) -> PF_Err {
    LightRig rig(MathsOf(context.in_data->utils->ansi), ambient, 0.5, 0.5, 0.0, 10.0);
    rig.AddAmbient({1, 1, 1, 1});
    LightDescription light;
    light.type = LightType::kParallel;
    light.color = {1, 0.2, 0.3, 0.4};
    // Unit length: 0.36 + 0.64 = 1. This light joins the ambient one, so slopes in the field can
    // affect the shading.
    light.direction = {0.6, 0, 0.8};
    rig.AddLight(light);
    const PF_Err err = IterateWithJob<Pixel>(context, rig, displacement, field);
    // Runs while the context still holds its suites, and also when the iteration returned an
    // error, but not when it threw.
    if (after) {
      after(context);
    }
    return err;
  });
}

template <typename Pixel>
double Channel(const Pixel& p, int i) {
  return i == 0 ? p.alpha : i == 1 ? p.red : i == 2 ? p.green : p.blue;
}

// The name under which the host logs and fails a sampling call: area sampling goes with high
// quality, subpixel sampling with draft. For a 16-bit pixel and area sampling it is
// "area_sample16".
template <typename Pixel>
std::string SamplerService(bool area) {
  const std::string suffix = std::is_same_v<Pixel, PF_Pixel8>    ? ""
                             : std::is_same_v<Pixel, PF_Pixel16> ? "16"
                                                                 : "_float";
  return (area ? "area_sample" : "subpixel_sample") + suffix;
}

TYPED_TEST(PixelStage, FlatFieldWithAmbientLightReproducesTheLayer) {
  for (PF_Quality quality : {PF_Quality_LO, PF_Quality_HI}) {
    Host host;
    World field(7, 5, PF_PixelFormat_ARGB32);
    auto call = RenderCall<TypeParam>(host, 7, 5, quality);
    const World& input = *call->input_world();
    World* output = call->output_world();
    // Copied before the run, so the comparison does not depend on the input staying untouched.
    const World expected = input.Clone();
    const PF_Err err = RunInContext(host, *call, [&](CommandContext& context, Call&) -> PF_Err {
      // Ambient light a hair above 1 undoes the truncation of the 8-bit round trip.
      LightRig rig(MathsOf(context.in_data->utils->ansi), 1.000001, 0, 0, 0, 1);
      rig.AddAmbient({1, 1, 1, 1});
      return IterateWithJob<TypeParam>(context, rig, 20, field);
    });
    ASSERT_EQ(err, PF_Err_NONE);
    for (A_long y = 0; y < 5; ++y) {
      for (A_long x = 0; x < 7; ++x) {
        for (int i = 0; i < 4; ++i) {
          // The tolerance leaves room for the light's small excess: the largest red is 6 + 40 =
          // 46, which the factor raises by 0.000046.
          EXPECT_NEAR(Channel(output->At<TypeParam>(x, y), i),
                      Channel(expected.At<TypeParam>(x, y), i), 1e-4)
              << "channel " << i << " at " << x << ", " << y;
        }
      }
    }
    // One sampler call per pixel, 7 x 5 = 35, even though nothing is displaced.
    EXPECT_EQ(host.log().Count(SamplerService<TypeParam>(quality == PF_Quality_HI)), 35u);
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

template <typename Pixel>
std::string IteratorService() {
  return std::is_same_v<Pixel, PF_Pixel8>    ? "iterate"
         : std::is_same_v<Pixel, PF_Pixel16> ? "iterate16"
                                             : "iterate_float";
}

TYPED_TEST(PixelStage, EachDepthRunsItsOwnIterator) {
  Host host;
  World field(5, 4, PF_PixelFormat_ARGB32);
  ASSERT_EQ(RunPixelStage<TypeParam>(host, *RenderCall<TypeParam>(host, 5, 4, PF_Quality_LO), field,
                                     1, 5),
            PF_Err_NONE);
  const auto iterations = host.log().Of(IteratorService<TypeParam>());
  // Asserted, not just expected, because the first record is read next.
  ASSERT_EQ(iterations.size(), 1u) << IteratorService<TypeParam>();
  // progress base 0, final the output's height, over the whole 5 x 4 world
  EXPECT_EQ(iterations[0].ints, (std::vector<int64_t>{0, 4, 5, 4}));
  EXPECT_EQ(iterations[0].text, "whole");
  EXPECT_EQ(host.log().Count(SamplerService<TypeParam>(false)), 20u);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

// The callback looks at the one moment when the two lifetimes differ: the iteration is over, so
// its suite is back, while the context still holds the sampling suite.
TEST(PixelStage, FloatIteratorSuiteIsHeldForTheIterationOnly) {
  Host host;
  World field(4, 3, PF_PixelFormat_ARGB32);
  const simhost::SuiteKey iterator{kPFIterateFloatSuite, 1};
  const simhost::SuiteKey sampling{kPFSamplingFloatSuite, 1};
  const PF_Err err =
      RunPixelStage<PF_PixelFloat>(host, *RenderCall<PF_PixelFloat>(host, 4, 3, PF_Quality_HI),
                                   field, 1, 5, [&](CommandContext&) {
                                     EXPECT_EQ(host.ledger().Suite(iterator).acquired, 1);
                                     EXPECT_EQ(host.ledger().Suite(iterator).released, 1);
                                     EXPECT_EQ(host.ledger().Suite(sampling).acquired, 1);
                                     EXPECT_EQ(host.ledger().Suite(sampling).released, 0);
                                   });
  EXPECT_EQ(err, PF_Err_NONE);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

// The sampling suite is already held when the iteration fails to get its own, so a balanced ledger
// proves that unwinding gave it back.
TEST(PixelStage, MissingFloatIteratorSuiteThrows516AndHoldsNothing) {
  Host host;
  host.faults().MakeSuiteAbsent(kPFIterateFloatSuite, 1);
  World field(4, 3, PF_PixelFormat_ARGB32);
  auto call = RenderCall<PF_PixelFloat>(host, 4, 3, PF_Quality_LO);
  World* output = call->output_world();
  const World before = output->Clone();
  EXPECT_EQ(RunPixelStage<PF_PixelFloat>(host, *call, field, 1, 5), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(std::memcmp(&output->At<PF_PixelFloat>(0, 0), &before.At<PF_PixelFloat>(0, 0),
                        sizeof(PF_PixelFloat)),
            0);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

TEST(PixelStage, SamplerErrorBecomesTheIteratorsResult) {
  Host host;
  // With several threads, other pixels could be sampled after the failing one, and the exact count
  // below would not hold.
  host.settings().iterator_threads = 1;
  host.faults().FailCall("area_sample16", 6, PF_Err_INTERNAL_STRUCT_DAMAGED);
  World field(5, 4, PF_PixelFormat_ARGB32);
  EXPECT_EQ(RunPixelStage<PF_Pixel16>(host, *RenderCall<PF_Pixel16>(host, 5, 4, PF_Quality_HI),
                                      field, 1, 5),
            PF_Err_INTERNAL_STRUCT_DAMAGED);
  // The failing pixel is the last one done: the sixth, in row order on one thread.
  EXPECT_EQ(host.log().Count("area_sample16"), 6u);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

// A rippled field: heights that vary in both directions, so slopes, displacement, folds and
// area radii all come into play.
World RippledField(A_long width, A_long height) {
  World field(width, height, PF_PixelFormat_ARGB32);
  // A height is one float in the four bytes of an 8-bit ARGB pixel, whatever the depth of the
  // layer. The pitch comes from rowbytes because a row may be longer than its pixels.
  const A_long pitch = field.rowbytes() / 4;
  auto* heights = reinterpret_cast<float*>(field.def()->data);
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) {
      // At x = 2, y = 0 this is 0.05 * sin(1.4) + 0.02, about 0.069.
      heights[y * pitch + x] =
          static_cast<float>(0.05 * std::sin(x * 0.7) * std::cos(y * 0.45) + 0.01 * x);
    }
  }
  return field;
}

TYPED_TEST(PixelStage, ThreadCountChangesNoPixel) {
  for (PF_Quality quality : {PF_Quality_LO, PF_Quality_HI}) {
    std::vector<World> outputs;
    for (int threads : {1, 8}) {
      Host host;
      host.Detach();
      World field = RippledField(33, 21);
      auto call = RenderCall<TypeParam>(host, 33, 21, quality);
      // Must follow RenderCall, which sets one thread; set earlier, both runs would be
      // single-threaded and the comparison would prove nothing.
      host.settings().iterator_threads = threads;
      World* output = call->output_world();
      ASSERT_EQ(RunPixelStage<TypeParam>(host, *call, field, 0.8, 40), PF_Err_NONE);
      // A copy, since the call and its host end with this pass of the loop.
      outputs.push_back(output->Clone());
    }
    int differing = 0;
    for (A_long y = 0; y < 21; ++y) {
      for (A_long x = 0; x < 33; ++x) {
        // Compares bytes, so a float that differs in its last bit counts. Index 0 is the run on
        // one thread, index 1 the run on eight.
        differing += std::memcmp(&outputs[0].At<TypeParam>(x, y), &outputs[1].At<TypeParam>(x, y),
                                 sizeof(TypeParam)) != 0;
      }
    }
    EXPECT_EQ(differing, 0) << "quality " << quality;
  }
}

}  // namespace
