#include "pixel/pixel_job.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/pixel_scale.h"
#include "core/pixel_traits.h"
#include "core/render_geometry.h"
#include "host/command_context.h"
#include "light/light_rig.h"
#include "simhost/host.h"

namespace {

using simhost::Call;
using simhost::Host;
using simhost::World;

// Runs body with a command context built from a render call's records, as MainEntry would.
PF_Err RunInContext(Host& host, Call& call,
                    const std::function<PF_Err(CommandContext&, Call&)>& body) {
  return host.Run(call, [&](Call& c) -> PF_Err {
    try {
      CommandContext context(&c.in_data, &c.out_data, c.params.data(), c.output_world()->def());
      context.input = c.input_world()->def();
      return body(context, c);
    } catch (PF_Err err) {
      return err;
    }
  });
}

PF_Err DummySample(PF_ProgPtr, PF_Fixed, PF_Fixed, const PF_SampPB*, PF_Pixel8*) {
  return PF_Err_NONE;
}

TEST(FillPixelJob, FieldsFromScaleGeometryAndContext) {
  struct Case {
    const char* what;
    PF_RationalScale down_x, down_y, aspect;
    A_long input_width, input_height;
    bool smart;
    A_long output_origin_x, output_origin_y;
    double inverse_x, inverse_y, fixed_x, fixed_y, slope_x, slope_y, offset_x, offset_y;
  };
  const Case cases[] = {
      {"full resolution",
       {1, 1},
       {1, 1},
       {1, 1},
       640,
       480,
       false,
       0,
       0,
       1,
       1,
       65536,
       65536,
       -1,
       -1,
       0,
       0},
      {"half resolution",
       {1, 2},
       {1, 2},
       {1, 1},
       320,
       240,
       false,
       0,
       0,
       2,
       2,
       32768,
       32768,
       -0.5,
       -0.5,
       0,
       0},
      {"pixel aspect 2",
       {1, 1},
       {1, 1},
       {2, 1},
       320,
       480,
       false,
       0,
       0,
       2,
       1,
       32768,
       65536,
       -0.5,
       -1,
       0,
       0},
      {"smart, output origin (100, 50)",
       {1, 1},
       {1, 1},
       {1, 1},
       640,
       480,
       true,
       100,
       50,
       1,
       1,
       65536,
       65536,
       -1,
       -1,
       100,
       50},
  };
  for (const auto& c : cases) {
    Host host;
    auto call = host.NewCall(PF_Cmd_RENDER);
    call->in_data.downsample_x = c.down_x;
    call->in_data.downsample_y = c.down_y;
    call->in_data.pixel_aspect_ratio = c.aspect;
    call->in_data.width = 640;
    call->in_data.height = 480;
    call->SetInputWorld(World(c.input_width, c.input_height, PF_PixelFormat_ARGB32));
    World output(c.input_width, c.input_height, PF_PixelFormat_ARGB32);
    output.SetOrigin(c.output_origin_x, c.output_origin_y);
    call->SetOutputWorld(std::move(output));
    RunInContext(host, *call, [&](CommandContext& context, Call&) -> PF_Err {
      const PixelScale scale(*context.in_data);
      const RenderGeometry geometry(context.in_data, scale, context.input, context.output, c.smart);
      const LightRig rig(context.in_data, 0, 0, 0, 0, 1);
      PF_EffectWorld field{};
      field.rowbytes = 256;
      Samplers samplers{};
      samplers.area_sampler.sample8 = &DummySample;
      samplers.subpixel_sampler.sample8 = nullptr;
      const PixelJob job = FillPixelJob(rig, 12.5, context, &field, scale, geometry, samplers);
      EXPECT_EQ(job.rig, &rig) << c.what;
      EXPECT_EQ(job.displacement, 12.5);
      EXPECT_TRUE(job.high_quality);
      EXPECT_EQ(job.height_field, &field);
      EXPECT_EQ(job.height_pitch, 64);
      EXPECT_EQ(job.max_x, 639) << c.what;
      EXPECT_EQ(job.max_y, 479) << c.what;
      EXPECT_EQ(job.inverse_scale_x, c.inverse_x) << c.what;
      EXPECT_EQ(job.inverse_scale_y, c.inverse_y) << c.what;
      EXPECT_EQ(job.fixed_scale_x, c.fixed_x) << c.what;
      EXPECT_EQ(job.fixed_scale_y, c.fixed_y) << c.what;
      EXPECT_EQ(job.slope_scale_x, c.slope_x) << c.what;
      EXPECT_EQ(job.slope_scale_y, c.slope_y) << c.what;
      EXPECT_EQ(job.pixel_offset_x, c.offset_x) << c.what;
      EXPECT_EQ(job.pixel_offset_y, c.offset_y) << c.what;
      EXPECT_EQ(job.effect_ref, context.in_data->effect_ref);
      EXPECT_EQ(job.in_data, context.in_data);
      PF_SampPB expected{};
      expected.src = context.input;
      EXPECT_EQ(std::memcmp(&job.sample_template, &expected, sizeof expected), 0)
          << "all but src zero";
      EXPECT_EQ(job.area_sampler.sample8, samplers.area_sampler.sample8);
      EXPECT_EQ(job.subpixel_sampler.sample8, nullptr);
      return PF_Err_NONE;
    });
  }
}

TEST(FillPixelJob, HighQualityOnlyAtTheHighestQuality) {
  for (PF_Quality quality : {PF_Quality_HI, PF_Quality_LO, PF_Quality_DRAWING_AUDIO}) {
    Host host;
    auto call = host.NewCall(PF_Cmd_RENDER);
    call->in_data.quality = quality;
    RunInContext(host, *call, [&](CommandContext& context, Call&) -> PF_Err {
      const PixelScale scale(*context.in_data);
      const RenderGeometry geometry(context.in_data, scale, context.input, context.output, false);
      const LightRig rig(context.in_data, 0, 0, 0, 0, 1);
      PF_EffectWorld field{};
      const PixelJob job = FillPixelJob(rig, 0, context, &field, scale, geometry, Samplers{});
      EXPECT_EQ(job.high_quality, quality == PF_Quality_HI) << quality;
      return PF_Err_NONE;
    });
  }
}

template <typename Pixel>
class PixelStage : public ::testing::Test {};
using Depths = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(PixelStage, Depths);

template <typename Pixel>
const typename PixelTraits<Pixel>::SamplingSuite* RegisteredSuite(Host& host) {
  return static_cast<const typename PixelTraits<Pixel>::SamplingSuite*>(
      host.suites().Find({PixelTraits<Pixel>::kSamplingSuiteName, 1}));
}

TYPED_TEST(PixelStage, SelectSamplersTakesTheSuitesSecondAndThirdEntriesOnce) {
  Host host;
  const simhost::SuiteKey key{PixelTraits<TypeParam>::kSamplingSuiteName, 1};
  const auto* suite = RegisteredSuite<TypeParam>(host);
  ASSERT_NE(suite, nullptr);
  RunInContext(host, *host.NewCall(PF_Cmd_RENDER), [&](CommandContext& context, Call&) -> PF_Err {
    const Samplers first = SelectSamplers<TypeParam>(context);
    const Samplers again = SelectSamplers<TypeParam>(context);
    const PixelSampler area = first.area_sampler, subpixel = first.subpixel_sampler;
    if constexpr (std::is_same_v<TypeParam, PF_Pixel8>) {
      EXPECT_EQ(area.sample8, suite->area_sample);
      EXPECT_EQ(subpixel.sample8, suite->subpixel_sample);
    } else if constexpr (std::is_same_v<TypeParam, PF_Pixel16>) {
      EXPECT_EQ(area.sample16, suite->area_sample16);
      EXPECT_EQ(subpixel.sample16, suite->subpixel_sample16);
    } else {
      EXPECT_EQ(area.sample_float, suite->area_sample_float);
      EXPECT_EQ(subpixel.sample_float, suite->subpixel_sample_float);
    }
    EXPECT_EQ(SamplerOf<TypeParam>(again.area_sampler), SamplerOf<TypeParam>(first.area_sampler));
    // Held by the context's cache until the call ends.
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
  const PF_Err err = RunInContext(host, *host.NewCall(PF_Cmd_RENDER),
                                  [&](CommandContext& context, Call&) -> PF_Err {
                                    SelectSamplers<TypeParam>(context);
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
    const PixelScale scale(*context.in_data);
    const RenderGeometry geometry(context.in_data, scale, context.input, context.output, false);
    const Samplers samplers = SelectSamplers<Pixel>(context);
    LightRig rig(context.in_data, ambient, 0.5, 0.5, 0.0, 10.0);
    rig.AddAmbient({1, 1, 1, 1});
    LightDescription light;
    light.type = LightType::kParallel;
    light.color = {1, 0.2, 0.3, 0.4};
    light.direction = {0.6, 0, 0.8};
    rig.AddLight(light);
    const PixelJob job =
        FillPixelJob(rig, displacement, context, field.def(), scale, geometry, samplers);
    const PF_Err err = IteratePixels<Pixel>(context, job);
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
    const World expected = input.Clone();
    const PF_Err err = RunInContext(host, *call, [&](CommandContext& context, Call&) -> PF_Err {
      const PixelScale scale(*context.in_data);
      const RenderGeometry geometry(context.in_data, scale, context.input, context.output, false);
      const Samplers samplers = SelectSamplers<TypeParam>(context);
      // Ambient light a hair above 1 undoes the truncation of the 8-bit round trip.
      LightRig rig(context.in_data, 1.000001, 0, 0, 0, 1);
      rig.AddAmbient({1, 1, 1, 1});
      const PixelJob job = FillPixelJob(rig, 20, context, field.def(), scale, geometry, samplers);
      return IteratePixels<TypeParam>(context, job);
    });
    ASSERT_EQ(err, PF_Err_NONE);
    for (A_long y = 0; y < 5; ++y) {
      for (A_long x = 0; x < 7; ++x) {
        for (int i = 0; i < 4; ++i) {
          EXPECT_NEAR(Channel(output->At<TypeParam>(x, y), i),
                      Channel(expected.At<TypeParam>(x, y), i), 1e-4)
              << "channel " << i << " at " << x << ", " << y;
        }
      }
    }
    EXPECT_EQ(host.log().Count(SamplerService<TypeParam>(quality == PF_Quality_HI)), 35u);
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

TEST(PixelStage, EachDepthRunsItsOwnIterator) {
  struct Case {
    PF_PixelFormat format;
    const char* iterator;
    const char* sampler;
  };
  const Case cases[] = {{PF_PixelFormat_ARGB32, "iterate", "subpixel_sample"},
                        {PF_PixelFormat_ARGB64, "iterate16", "subpixel_sample16"},
                        {PF_PixelFormat_ARGB128, "iterate_float", "subpixel_sample_float"}};
  for (const auto& c : cases) {
    Host host;
    World field(5, 4, PF_PixelFormat_ARGB32);
    PF_Err err = PF_Err_NONE;
    if (c.format == PF_PixelFormat_ARGB32) {
      err = RunPixelStage<PF_Pixel8>(host, *RenderCall<PF_Pixel8>(host, 5, 4, PF_Quality_LO), field,
                                     1, 5);
    } else if (c.format == PF_PixelFormat_ARGB64) {
      err = RunPixelStage<PF_Pixel16>(host, *RenderCall<PF_Pixel16>(host, 5, 4, PF_Quality_LO),
                                      field, 1, 5);
    } else {
      err = RunPixelStage<PF_PixelFloat>(
          host, *RenderCall<PF_PixelFloat>(host, 5, 4, PF_Quality_LO), field, 1, 5);
    }
    ASSERT_EQ(err, PF_Err_NONE);
    const auto iterations = host.log().Of(c.iterator);
    ASSERT_EQ(iterations.size(), 1u) << c.iterator;
    // progress base 0, final the output's height, over the whole 5 x 4 world
    EXPECT_EQ(iterations[0].ints, (std::vector<int64_t>{0, 4, 5, 4}));
    EXPECT_EQ(iterations[0].text, "whole");
    EXPECT_EQ(host.log().Count(c.sampler), 20u);
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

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
  const A_long pitch = field.rowbytes() / 4;
  auto* heights = reinterpret_cast<float*>(field.def()->data);
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) {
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
      host.log().SetEnabled(false);
      World field = RippledField(33, 21);
      auto call = RenderCall<TypeParam>(host, 33, 21, quality);
      host.settings().iterator_threads = threads;
      World* output = call->output_world();
      ASSERT_EQ(RunPixelStage<TypeParam>(host, *call, field, 0.8, 40), PF_Err_NONE);
      outputs.push_back(output->Clone());
    }
    int differing = 0;
    for (A_long y = 0; y < 21; ++y) {
      for (A_long x = 0; x < 33; ++x) {
        differing += std::memcmp(&outputs[0].At<TypeParam>(x, y), &outputs[1].At<TypeParam>(x, y),
                                 sizeof(TypeParam)) != 0;
      }
    }
    EXPECT_EQ(differing, 0) << "quality " << quality;
  }
}

}  // namespace
