// Whole frames through MainEntry on the simulated host: the copy path, the flat surface of a
// short longevity, an interrupted replay, the three depths against each other, and the classic
// render against the smart render of the whole layer and of a part of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "hostapi/visit_pixel_format.h"
#include "params/param_index.h"
#include "support/alloc_probe.h"
#include "support/frame_host.h"

namespace {

using simhost::RenderPath;
using testing_support::DepthName;
using testing_support::FrameHost;
using testing_support::kAllDepths;
using testing_support::PixelBytes;
using testing_support::UnitAt;

constexpr RenderPath kBothPaths[] = {RenderPath::kClassic, RenderPath::kSmart};
constexpr PF_Quality kBothQualities[] = {PF_Quality_LO, PF_Quality_HI};

const char* PathName(RenderPath path) {
  return path == RenderPath::kClassic ? "classic" : "smart";
}

// The input world the host hands the effect for a full-resolution render of the frame's layer.
simhost::World InputOf(const FrameHost& frame, PF_PixelFormat format) {
  const simhost::InputLayer& layer = frame.layer();
  return simhost::MakeLayerWorld(*layer.At(300), format, {1, 1}, {1, 1},
                                 PF_LRect{0, 0, layer.width(), layer.height()});
}

// Iterations of the pixel stage, over the whole output; the replay's rings go through the 8-bit
// iterator too, over an area (a column of the height field).
std::size_t IterationsLogged(simhost::InstrumentedHost& host) {
  return host.log().Count("iterate", "whole") + host.log().Count("iterate16", "whole") +
         host.log().Count("iterate_float", "whole");
}

class FrameDepthTest : public testing::TestWithParam<PF_PixelFormat> {};

INSTANTIATE_TEST_SUITE_P(Depths, FrameDepthTest, testing::ValuesIn(kAllDepths),
                         [](const testing::TestParamInfo<PF_PixelFormat>& param_info) {
                           return std::string(DepthName(param_info.param));
                         });

TEST_P(FrameDepthTest, LongevityZeroCopiesTheInputExactly) {
  for (RenderPath path : kBothPaths) {
    SCOPED_TRACE(PathName(path));
    FrameHost frame;
    frame.Set("Longevity (sec)", 0.0);
    const simhost::RenderResult result = frame.Render(GetParam(), path);
    ASSERT_EQ(result.err, PF_Err_NONE);
    EXPECT_EQ(PixelBytes(*result.output), PixelBytes(InputOf(frame, GetParam())));
    EXPECT_EQ(frame.host().log().Count("copy"), 1u);
    EXPECT_EQ(frame.host().log().Count("PF_NewWorld"), 0u);
    EXPECT_EQ(IterationsLogged(frame.host()), 0u);
    EXPECT_TRUE(frame.host().ledger().Balanced()) << frame.host().ledger().Report();
  }
}

// The output of a smart render may cover only part of the layer; the copy must come from there,
// not from the layer's top-left corner.
TEST_P(FrameDepthTest, LongevityZeroSmartRenderOfARegionCopiesThatPartOfTheInput) {
  FrameHost frame;
  frame.Set("Longevity (sec)", 0.0);
  simhost::RenderRequest request = frame.Request(GetParam(), RenderPath::kSmart);
  const PF_LRect region{7, 5, 27, 19};
  request.region = region;
  const simhost::RenderResult result = frame.Render(request);
  ASSERT_EQ(result.err, PF_Err_NONE);
  EXPECT_EQ(PixelBytes(*result.output), PixelBytes(InputOf(frame, GetParam()), region));
}

// With no past frame to replay the surface is flat: every pixel samples its own place, so the
// coordinate-coded alpha comes through unchanged, while the light still changes the colour.
TEST_P(FrameDepthTest, LongevityOfAFrameOrLessLightsTheLayerWithoutDisplacingIt) {
  struct Case {
    A_u_long time_scale;
    double longevity;  // N = longevity x frames per second
  };
  const Case cases[] = {{30, 0.02}, {30, 0.03}, {32, 0.03125}};
  for (const Case& c : cases) {
    for (PF_Quality quality : kBothQualities) {
      SCOPED_TRACE(std::to_string(c.longevity) + " s, quality " + std::to_string(quality));
      simhost::HostSettings settings = testing_support::FrameSettings(32, 24);
      settings.time_scale = c.time_scale;
      FrameHost frame(settings, testing_support::CodedLayer(32, 24));
      frame.Set("Longevity (sec)", c.longevity);
      // The default material (full ambient, no diffuse) leaves a flat surface almost as it is;
      // half the ambient light visibly darkens it at every depth.
      frame.Set("Ambient", 50.0);
      simhost::RenderRequest request = frame.Request(GetParam());
      request.quality = quality;
      const simhost::RenderResult result = frame.Render(request);
      ASSERT_EQ(result.err, PF_Err_NONE);

      const simhost::World input = InputOf(frame, GetParam());
      int lit = 0;
      for (A_long y = 0; y < input.height(); ++y) {
        for (A_long x = 0; x < input.width(); ++x) {
          const auto out = UnitAt(*result.output, x, y);
          const auto in = UnitAt(input, x, y);
          ASSERT_EQ(out.alpha, in.alpha) << x << "," << y;
          lit += out.red != in.red ? 1 : 0;
        }
      }
      EXPECT_GT(lit, input.width() * input.height() / 2);
    }
  }
}

// The contrast to the flat case: with the default longevity the rings move samples about.
TEST_P(FrameDepthTest, DefaultLongevityDisplacesSamples) {
  FrameHost frame;
  const simhost::RenderResult result = frame.Render(GetParam());
  ASSERT_EQ(result.err, PF_Err_NONE);
  const simhost::World input = InputOf(frame, GetParam());
  int moved = 0;
  for (A_long y = 0; y < input.height(); ++y) {
    for (A_long x = 0; x < input.width(); ++x) {
      moved += UnitAt(*result.output, x, y).alpha != UnitAt(input, x, y).alpha ? 1 : 0;
    }
  }
  EXPECT_GT(moved, input.width() * input.height() / 4);
  EXPECT_TRUE(frame.host().ledger().Balanced()) << frame.host().ledger().Report();
}

TEST_P(FrameDepthTest, InterruptedReplayReturnsTheCodeAndLeavesTheOutputUnwritten) {
  for (RenderPath path : kBothPaths) {
    SCOPED_TRACE(PathName(path));
    FrameHost frame;
    frame.host().faults().FailCall("progress", 3, PF_Interrupt_CANCEL);
    simhost::RenderRequest request = frame.Request(GetParam(), path);
    request.clear_output = false;
    const simhost::RenderResult result = frame.Render(request);
    EXPECT_EQ(result.err, PF_Interrupt_CANCEL);
    const std::string bytes = PixelBytes(*result.output);
    EXPECT_EQ(bytes, std::string(bytes.size(), static_cast<char>(simhost::World::kUnclearedByte)));
    EXPECT_EQ(IterationsLogged(frame.host()), 0u);
    EXPECT_TRUE(frame.host().ledger().Balanced()) << frame.host().ledger().Report();
  }
}

// Full resolution, half resolution, and non-square pixels at full and at a third of it.
struct Scale {
  const char* name;
  PF_RationalScale downsample;
  PF_RationalScale pixel_aspect_ratio;
};
constexpr Scale kScales[] = {
    {"full", {1, 1}, {1, 1}},
    {"half", {1, 2}, {1, 1}},
    {"aspect 2", {1, 1}, {2, 1}},
    {"aspect 0.9 at a third", {1, 3}, {9, 10}},
};

simhost::RenderRequest ScaledRequest(const FrameHost& frame, PF_PixelFormat format, RenderPath path,
                                     const Scale& scale, PF_Quality quality) {
  simhost::RenderRequest request = frame.Request(format, path);
  request.downsample_x = PF_RationalScale{scale.downsample.num, scale.downsample.den};
  request.downsample_y = PF_RationalScale{scale.downsample.num, scale.downsample.den};
  request.pixel_aspect_ratio = scale.pixel_aspect_ratio;
  request.quality = quality;
  return request;
}

// Sizes that no downsampling divides as well as ones it does: a downsampled world rounds its
// size up, and both paths must still place the drops on the layer's own extent.
TEST_P(FrameDepthTest, ClassicAndSmartRenderOfTheWholeLayerGiveTheSamePixels) {
  struct Size {
    A_long width, height;
  };
  for (const Size size : {Size{36, 24}, Size{37, 25}, Size{641, 359}}) {
    for (const Scale& scale : kScales) {
      for (PF_Quality quality : kBothQualities) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
                     scale.name + " quality " + std::to_string(quality));
        FrameHost frame(size.width, size.height);
        simhost::RenderRequest request =
            ScaledRequest(frame, GetParam(), RenderPath::kClassic, scale, quality);
        const simhost::RenderResult classic = frame.Render(request);
        request.path = RenderPath::kSmart;
        const simhost::RenderResult smart = frame.Render(request);
        ASSERT_EQ(classic.err, PF_Err_NONE);
        ASSERT_EQ(smart.err, PF_Err_NONE);
        EXPECT_EQ(PixelBytes(*smart.output), PixelBytes(*classic.output));
      }
    }
  }
}

// The layer's pixels shared between renders or copied for each render, checked out the first
// time or found again: the frames are the same, byte for byte, on both paths, at a reduced
// resolution with non-square pixels and on a layer grown by an upstream effect.
TEST_P(FrameDepthTest, ASharedInputAndACopyPerRenderGiveTheSameFrames) {
  for (const RenderPath path : {RenderPath::kClassic, RenderPath::kSmart}) {
    for (const Scale& scale : {kScales[0], kScales[3]}) {
      for (const A_long growth : {0, 3}) {
        if (growth != 0 && path == RenderPath::kClassic) {
          continue;
        }
        SCOPED_TRACE(std::string(path == RenderPath::kSmart ? "smart " : "classic ") + scale.name +
                     " growth " + std::to_string(growth));
        FrameHost frame(45, 31);
        frame.Set("Drip Rate", 4.0);
        simhost::RenderRequest request =
            ScaledRequest(frame, GetParam(), path, scale, PF_Quality_HI);
        request.layer_growth = growth;
        const simhost::RenderResult first = frame.Render(request);
        const simhost::RenderResult again = frame.Render(request);
        frame.host().settings().poison_checked_in_copies = true;
        const simhost::RenderResult copied = frame.Render(request);
        ASSERT_EQ(first.err, PF_Err_NONE);
        ASSERT_EQ(again.err, PF_Err_NONE);
        ASSERT_EQ(copied.err, PF_Err_NONE);
        EXPECT_EQ(PixelBytes(*again.output), PixelBytes(*first.output));
        EXPECT_EQ(PixelBytes(*copied.output), PixelBytes(*first.output));
        EXPECT_TRUE(frame.host().ledger().Balanced()) << frame.host().ledger().Report();
      }
    }
  }
}

// The effect writes every pixel of its output: a frame rendered into an output marked in every
// byte is the one rendered into zeros, on either path, rippled or copied, whole or a region, at
// every scale. A shipped tool's host relies on it and hands the output out uncleared.
TEST_P(FrameDepthTest, TheEffectWritesEveryPixelOfItsOutput) {
  struct Case {
    RenderPath path;
    double longevity;
    bool region;
  };
  for (const Case& c :
       {Case{RenderPath::kClassic, 1.0, false}, Case{RenderPath::kSmart, 1.0, false},
        Case{RenderPath::kSmart, 1.0, true}, Case{RenderPath::kClassic, 0.0, false},
        Case{RenderPath::kSmart, 0.0, true}}) {
    for (const Scale& scale : {kScales[0], kScales[3]}) {
      for (PF_Quality quality : kBothQualities) {
        SCOPED_TRACE(std::string(PathName(c.path)) + " longevity " + std::to_string(c.longevity) +
                     (c.region ? " region " : " ") + scale.name + " quality " +
                     std::to_string(quality));
        FrameHost frame(41, 29);
        frame.Set("Drip Rate", 4.0);
        frame.Set("Longevity (sec)", c.longevity);
        simhost::RenderRequest request = ScaledRequest(frame, GetParam(), c.path, scale, quality);
        if (c.region) {
          request.region = PF_LRect{3, 5, 17, 12};
        }
        const simhost::RenderResult cleared = frame.Render(request);
        request.clear_output = false;
        const simhost::RenderResult marked = frame.Render(request);
        ASSERT_EQ(cleared.err, PF_Err_NONE);
        ASSERT_EQ(marked.err, PF_Err_NONE);
        EXPECT_EQ(PixelBytes(*marked.output), PixelBytes(*cleared.output));
      }
    }
  }
}

// An opaque layer stays opaque at every resolution and pixel shape: the fold keeps each sample
// on or inside the input world's last pixel centre, so no sample blends the edge with the
// transparent black beyond it, however far the rings push it.
TEST_P(FrameDepthTest, AnOpaqueLayerStaysOpaqueUnderStrongRainAtEveryScale) {
  constexpr Scale kReducedScales[] = {
      {"half", {1, 2}, {1, 1}},
      {"third", {1, 3}, {1, 1}},
      {"quarter", {1, 4}, {1, 1}},
      {"aspect 2", {1, 1}, {2, 1}},
      {"aspect 10/11 at a third", {1, 3}, {10, 11}},
  };
  simhost::World opaque = testing_support::CodedLayer(50, 37);
  opaque.ForEach<PF_Pixel8>([](A_long, A_long, PF_Pixel8& p) { p.alpha = PF_MAX_CHAN8; });
  FrameHost frame(testing_support::FrameSettings(50, 37), std::move(opaque));
  frame.Set("Drip Rate", 8.0);
  frame.Set("Displacement", 60.0);
  for (const Scale& scale : kReducedScales) {
    for (PF_Quality quality : kBothQualities) {
      for (RenderPath path : kBothPaths) {
        SCOPED_TRACE(std::string(scale.name) + " quality " + std::to_string(quality) + " " +
                     PathName(path));
        const simhost::RenderResult result =
            frame.Render(ScaledRequest(frame, GetParam(), path, scale, quality));
        ASSERT_EQ(result.err, PF_Err_NONE);
        double lowest = 1.0;
        for (A_long y = 0; y < result.output->height(); ++y) {
          for (A_long x = 0; x < result.output->width(); ++x) {
            lowest = std::min(lowest, UnitAt(*result.output, x, y).alpha);
          }
        }
        EXPECT_EQ(lowest, 1.0);
      }
    }
  }
}

// A storm (Drip Rate 100 over 6 seconds, every ring wide enough to cover the layer: some 180 000
// rings) renders with the effect's heap on the render thread held under 4 MB, a bound that
// does not grow with the rain; the rings all gathered at once took about 10 MB.
TEST(FrameMemoryTest, AStormRendersInTheMemoryOfAShower) {
  FrameHost frame(8, 8);
  frame.Set("Drip Rate", 100.0);
  frame.Set("Longevity (sec)", 6.0);
  frame.Set("Spreading", 5000.0);
  simhost::RenderResult result;
  {
    const alloc_probe::Scope probe;
    alloc_probe::LimitBytes(4 << 20);
    result = frame.Render(PF_PixelFormat_ARGB32);
  }
  ASSERT_EQ(result.err, PF_Err_NONE);
  EXPECT_GT(frame.host().log().Count("iterate") - IterationsLogged(frame.host()), 10u)
      << "the storm's rings in more than ten batches";
}

// A 15 fps layer in a 30 fps composition: the replay steps back by the layer's own frame step,
// so one second of longevity is 15 layer frames (progress over 2 x 15), each read at its own
// time two composition frames apart, not 30 frames one apart.
TEST(FrameTimingTest, ALayerSlowerThanItsCompositionReplaysItsOwnFrames) {
  simhost::HostSettings settings = testing_support::FrameSettings(32, 24);
  settings.time_step = 1;
  settings.local_time_step = 2;
  FrameHost frame(settings, testing_support::CodedLayer(32, 24));
  frame.host().log().Clear();
  ASSERT_EQ(frame.Render(PF_PixelFormat_ARGB32, RenderPath::kSmart).err, PF_Err_NONE);

  std::vector<std::vector<int64_t>> replay_progress;
  std::vector<int64_t> drip_times;
  for (const simhost::LoggedCall& call : frame.host().log().Entries()) {
    if (call.service == "progress" && replay_progress.size() < 14) {
      replay_progress.push_back(call.ints);
    }
    if (call.service == "checkout_param" && call.ints[0] == kParamDripRate) {
      drip_times.push_back(call.ints[1]);
      EXPECT_EQ(call.ints[2], 2) << "the layer's step goes with a past frame's reads";
    }
  }
  std::vector<std::vector<int64_t>> expected_progress;
  std::vector<int64_t> expected_times;
  for (int64_t k = 1; k <= 14; ++k) {
    expected_progress.push_back({k, 30});
    expected_times.push_back(300 - 2 * k);
  }
  EXPECT_EQ(replay_progress, expected_progress);
  EXPECT_EQ(drip_times, expected_times);
}

// An upstream effect has grown the layer by a border: the input world reaches past the layer and
// its origin lies up and left of the output's, so the pixel offset (output minus input origin)
// and the origin offset (minus the output origin) differ. Away from the edges, where a fold may
// now reach into the grown border, the frame is the one of the layer as it is; a flat surface
// samples each pixel's own place, so there the whole frame is.
TEST_P(FrameDepthTest, ASmartRenderOfAGrownLayerSamplesTheLayerWhereItLies) {
  // Scales whose pixel offsets come out exact: at a third with non-square pixels the 16.16
  // sampling position of a grown world may differ in its last bit, which float shows.
  constexpr Scale kExactScales[] = {kScales[0], kScales[1], kScales[2]};
  for (const Scale& scale : kExactScales) {
    for (PF_Quality quality : kBothQualities) {
      for (bool flat : {false, true}) {
        SCOPED_TRACE(std::string(scale.name) + " quality " + std::to_string(quality) +
                     (flat ? " flat" : ""));
        FrameHost frame(96, 72);
        frame.Set("Displacement", 8.0);
        frame.Set("Diffuse", 60.0);
        frame.Set("Light Type", 2);
        if (flat) {
          frame.Set("Longevity (sec)", 0.02);
        }
        simhost::RenderRequest request =
            ScaledRequest(frame, GetParam(), RenderPath::kSmart, scale, quality);
        const simhost::RenderResult plain = frame.Render(request);
        request.layer_growth = 5;
        const simhost::RenderResult grown = frame.Render(request);
        ASSERT_EQ(plain.err, PF_Err_NONE);
        ASSERT_EQ(grown.err, PF_Err_NONE);
        EXPECT_EQ(grown.max_result_rect.left, -5);
        ASSERT_EQ(grown.output->width(), plain.output->width());
        ASSERT_EQ(grown.output->height(), plain.output->height());
        // 8 layer pixels of displacement and a box of a quarter of it, in output pixels, and
        // one more for the fold.
        const A_long margin = flat ? 0 : 12 * scale.downsample.num / scale.downsample.den + 1;
        const PF_LRect inside{margin, margin, plain.output->width() - margin,
                              plain.output->height() - margin};
        EXPECT_TRUE(PixelBytes(*grown.output, inside) == PixelBytes(*plain.output, inside));
      }
    }
  }
}

// A host that does not refuse a world of the wrong depth would iterate a float world as 8 bits
// and report success. When the format query cannot reach the world suite, a smart render, whose
// world may be float, ends with the missing suite's code instead; a classic render, which the
// host only gives 8 or 16 bits, still goes by the world's flags.
TEST(FrameFormatTest, ASmartRenderWhoseFormatCannotBeAskedIsNotTakenForEightBits) {
  struct Case {
    PF_PixelFormat format;
    RenderPath path;
    PF_Err expected;
  };
  const Case cases[] = {
      {PF_PixelFormat_ARGB128, RenderPath::kSmart, PF_Err_BAD_CALLBACK_PARAM},
      {PF_PixelFormat_ARGB32, RenderPath::kSmart, PF_Err_BAD_CALLBACK_PARAM},
      {PF_PixelFormat_ARGB32, RenderPath::kClassic, PF_Err_NONE},
      {PF_PixelFormat_ARGB64, RenderPath::kClassic, PF_Err_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(DepthName(c.format)) + " " + PathName(c.path));
    FrameHost frame;
    frame.host().settings().refuse_wrong_depth = false;
    // The render's first suite is the world suite of the format query.
    frame.host().faults().FailCall("AcquireSuite", 1, kSPSuiteNotFoundError);
    simhost::RenderRequest request = frame.Request(c.format, c.path);
    request.clear_output = false;
    const simhost::RenderResult result = frame.Render(request);
    EXPECT_EQ(result.err, c.expected);
    EXPECT_EQ(IterationsLogged(frame.host()), c.expected == PF_Err_NONE ? 1u : 0u);
    EXPECT_TRUE(frame.host().ledger().Balanced()) << frame.host().ledger().Report();
  }
}

// Inside the region the surface, the lights and the samples are those of the full frame; only
// its first column and row have no left or upper neighbour in the region's height field, so
// the surface is flat there. The default distant light with no diffuse share shades alike
// wherever a light stands, so a diffuse point light is rendered too: its place in the region's
// frame comes from the region's origin.
TEST_P(FrameDepthTest, SmartRenderOfARegionEqualsThatPartOfTheFullFrameButItsFirstRowAndColumn) {
  for (const Scale& scale : kScales) {
    for (PF_Quality quality : kBothQualities) {
      for (bool point_light : {false, true}) {
        SCOPED_TRACE(std::string(scale.name) + " quality " + std::to_string(quality) +
                     (point_light ? " point light" : ""));
        FrameHost frame(36, 24);
        if (point_light) {
          frame.Set("Light Type", 2);
          frame.Set("Diffuse", 70.0);
        }
        simhost::RenderRequest request =
            ScaledRequest(frame, GetParam(), RenderPath::kSmart, scale, quality);
        const simhost::RenderResult full = frame.Render(request);
        ASSERT_EQ(full.err, PF_Err_NONE);
        const PF_LRect region{full.output->width() / 4, full.output->height() / 4,
                              full.output->width() * 3 / 4 + 1, full.output->height() - 2};
        request.region = region;
        const simhost::RenderResult part = frame.Render(request);
        ASSERT_EQ(part.err, PF_Err_NONE);
        ASSERT_EQ(part.output->width(), region.right - region.left);
        ASSERT_EQ(part.output->height(), region.bottom - region.top);
        EXPECT_EQ(part.output->def()->origin_x, region.left);
        EXPECT_EQ(part.output->def()->origin_y, region.top);
        EXPECT_EQ(PixelBytes(*part.output, {1, 1, part.output->width(), part.output->height()}),
                  PixelBytes(*full.output,
                             {region.left + 1, region.top + 1, region.right, region.bottom}));
      }
    }
  }
}

// The same surface and lights at every depth: only the precision of the channels differs.
// 8 and 16 bits round the sample and truncate the lit value, so they may lie up to two of
// their steps from the float frame, clamped to the integer range.
TEST(FrameDepthAgreementTest, EightAndSixteenBitsAgreeWithFloatWithinTheirPrecision) {
  for (RenderPath path : kBothPaths) {
    for (PF_Quality quality : kBothQualities) {
      SCOPED_TRACE(std::string(PathName(path)) + " quality " + std::to_string(quality));
      FrameHost frame;
      simhost::RenderRequest request = frame.Request(PF_PixelFormat_ARGB128, path);
      request.quality = quality;
      const simhost::RenderResult reference = frame.Render(request);
      ASSERT_EQ(reference.err, PF_Err_NONE);
      for (PF_PixelFormat format : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64}) {
        request.pixel_format = format;
        const simhost::RenderResult result = frame.Render(request);
        ASSERT_EQ(result.err, PF_Err_NONE);
        const double step =
            1.0 / VisitPixelFormat(
                      format, [](auto depth) { return depth.kChannelMax; }, [] { return 1.0; });
        double worst = 0;
        const simhost::World& out = *result.output;
        for (A_long y = 0; y < out.height(); ++y) {
          for (A_long x = 0; x < out.width(); ++x) {
            const auto a = UnitAt(out, x, y);
            const auto f = UnitAt(*reference.output, x, y);
            for (auto [got, want] : {std::pair{a.alpha, f.alpha}, std::pair{a.red, f.red},
                                     std::pair{a.green, f.green}, std::pair{a.blue, f.blue}}) {
              worst = std::max(worst, std::abs(got - std::clamp(want, 0.0, 1.0)));
            }
          }
        }
        EXPECT_LE(worst, 2 * step) << DepthName(format);
      }
    }
  }
}

}  // namespace
