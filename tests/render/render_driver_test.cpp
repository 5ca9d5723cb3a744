// The render driver as the host sees it: the order of its host calls, the three ways to the
// copy path, what a failure before the pixel stage leaves in the output, that a render allocates
// its light rig and nothing per pixel or per drop, and that the height field is given back
// before the rig is destroyed on every way out.
#include "render/render_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "hostapi/visit_pixel_format.h"
#include "params/param_index.h"
#include "simhost/suites/world_suite.h"
#include "support/alloc_probe.h"
#include "support/frame_host.h"

namespace {

using simhost::RenderPath;
using testing_support::DepthName;
using testing_support::FrameHost;
using testing_support::kAllDepths;
using testing_support::PixelBytes;

constexpr PF_Err kHostError = 1234;

simhost::World InputOf(const FrameHost& frame, PF_PixelFormat format) {
  const simhost::InputLayer& layer = frame.layer();
  return simhost::MakeLayerWorld(*layer.At(300), format, {1, 1}, {1, 1},
                                 PF_LRect{0, 0, layer.width(), layer.height()});
}

// Position of the first logged call matching service (and, if given, its first integer).
std::size_t PositionOf(const std::vector<simhost::LoggedCall>& log, const std::string& service,
                       std::optional<int64_t> first = std::nullopt) {
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].service == service &&
        (!first || (!log[i].ints.empty() && log[i].ints[0] == *first))) {
      return i;
    }
  }
  ADD_FAILURE() << service << " never called";
  return log.size();
}

class RenderDriverDepthTest : public testing::TestWithParam<PF_PixelFormat> {};

INSTANTIATE_TEST_SUITE_P(Depths, RenderDriverDepthTest, testing::ValuesIn(kAllDepths),
                         [](const testing::TestParamInfo<PF_PixelFormat>& param_info) {
                           return std::string(DepthName(param_info.param));
                         });

TEST_P(RenderDriverDepthTest, CallsTheHostInTheOrderOfTheRender) {
  FrameHost frame;
  ASSERT_EQ(frame.Render(GetParam()).err, PF_Err_NONE);
  const std::vector<simhost::LoggedCall> log = frame.host().log().Entries();
  const char* sampling = VisitPixelFormat(
      GetParam(), [](auto depth) { return depth.kSamplingSuiteName; }, [] { return ""; });
  const char* iterate = GetParam() == PF_PixelFormat_ARGB32   ? "iterate"
                        : GetParam() == PF_PixelFormat_ARGB64 ? "iterate16"
                                                              : "iterate_float";
  std::size_t sampling_suite = log.size();
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].service == "AcquireSuite" && log[i].text == sampling) {
      sampling_suite = i;
    }
  }
  const std::vector<std::size_t> order = {
      PositionOf(log, "checkout_param", kParamLongevity),
      PositionOf(log, "checkout_param", kParamDisplacement),
      PositionOf(log, "PF_NewWorld"),
      PositionOf(log, "fill"),
      PositionOf(log, "checkout_param", kParamDripRate),
      // The replay's rings, added through the 8-bit iterator over a column of the field.
      PositionOf(log, "iterate", 60),
      sampling_suite,
      PositionOf(log, "checkout_param", kParamAmbient),
      PositionOf(log, "checkout_param", kParamUsing),
      PositionOf(log, iterate, 0),
      PositionOf(log, "PF_DisposeWorld"),
  };
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << testing::PrintToString(order);

  // The whole output, with progress from 0 to its height. The iterator's own arguments say so;
  // its progress reports come from its worker threads in no fixed order.
  std::vector<simhost::LoggedCall> iterations;
  for (const simhost::LoggedCall& call : frame.host().log().Of(iterate)) {
    if (call.text == "whole") {
      iterations.push_back(call);
    }
  }
  ASSERT_EQ(iterations.size(), 1u);
  EXPECT_EQ(iterations[0].ints, (std::vector<int64_t>{0, 24, 32, 24}));
  // The replay's: one column, a band of rows per call, its progress at the replay's total.
  const std::vector<simhost::LoggedCall> bands = frame.host().log().Of("iterate");
  ASSERT_FALSE(bands.empty());
  EXPECT_EQ(bands.front().text, "area");
  EXPECT_EQ(bands.front().ints, (std::vector<int64_t>{60, 60, 32, 24}));
}

// The input is copied unchanged when there is nothing to ripple.
TEST_P(RenderDriverDepthTest, NothingToRippleCopiesTheInputWithTheHostsCopy) {
  struct Case {
    const char* name;
    double longevity;
    A_long local_time_step;
  };
  const Case cases[] = {
      {"longevity 0", 0.0, 1},
      {"no local time step", 1.0, 0},
      {"negative frames (time running backwards)", 1.0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    simhost::HostSettings settings = testing_support::FrameSettings(32, 24);
    settings.local_time_step = c.local_time_step;
    FrameHost frame(settings, testing_support::CodedLayer(32, 24));
    frame.Set("Longevity (sec)", c.longevity);
    const simhost::RenderResult result = frame.Render(GetParam());
    ASSERT_EQ(result.err, PF_Err_NONE);
    EXPECT_EQ(PixelBytes(*result.output), PixelBytes(InputOf(frame, GetParam())));
    const auto copies = frame.host().log().Of("copy");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].text, "whole to whole");
    EXPECT_EQ(frame.host().log().Count("PF_NewWorld"), 0u);
    // The pixel-format query, and the rain passes, which the host does not offer here.
    EXPECT_EQ(frame.host().log().Count("AcquireSuite"), 2u);
    EXPECT_EQ(frame.host().log().Count("AcquireSuite", kPlinketRainPassesSuite), 1u);
  }
}

TEST_P(RenderDriverDepthTest, CopyFailingIsTheRendersResult) {
  FrameHost frame;
  frame.Set("Longevity (sec)", 0.0);
  frame.host().faults().FailCall("copy", 1, kHostError);
  EXPECT_EQ(frame.Render(GetParam()).err, kHostError);
}

// Before the pixel stage nothing is drawn: a failure there leaves the output as the host gave
// it.
TEST_P(RenderDriverDepthTest, FailureBeforeThePixelStageLeavesTheOutputUnwritten) {
  for (const char* service : {"PF_NewWorld", "fill", "progress"}) {
    SCOPED_TRACE(service);
    FrameHost frame;
    frame.host().faults().FailCall(service, 1, kHostError);
    simhost::RenderRequest request = frame.Request(GetParam());
    request.clear_output = false;
    const simhost::RenderResult result = frame.Render(request);
    EXPECT_EQ(result.err, kHostError);
    const std::string bytes = PixelBytes(*result.output);
    EXPECT_EQ(bytes, std::string(bytes.size(), static_cast<char>(simhost::World::kUnclearedByte)));
    EXPECT_EQ(frame.host().log().Count("checkout_param", ""),
              frame.host().log().Count("checkin_param"));
    EXPECT_TRUE(frame.host().ledger().Balanced()) << frame.host().ledger().Report();
  }
}

// The height field is a host world; the heap blocks are the rig, the replay's two lists and the
// flat pixels' positions, once each per render, whatever the frame's size and the number of
// drops.
TEST_P(RenderDriverDepthTest, RenderAllocatesTheRigAndTheReplaysListsAndNothingPerPixelOrPerDrop) {
  struct Case {
    A_long width;
    A_long height;
    double drip_rate;
    double longevity;
  };
  const Case cases[] = {{8, 6, 0.1, 0.1}, {24, 16, 1, 1}, {96, 64, 4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    simhost::HostSettings settings = testing_support::FrameSettings(c.width, c.height);
    // All per-pixel calls on this thread, where the probe counts.
    settings.iterator_threads = 1;
    FrameHost frame(settings, testing_support::CodedLayer(c.width, c.height));
    frame.Set("Drip Rate", c.drip_rate);
    frame.Set("Longevity (sec)", c.longevity);
    alloc_probe::Scope allocations;
    const simhost::RenderResult result = frame.Render(GetParam());
    ASSERT_EQ(result.err, PF_Err_NONE);
    EXPECT_EQ(allocations.allocations(), 4);
    EXPECT_EQ(allocations.outstanding(), 0);
    EXPECT_EQ(frame.host().log().Count("PF_NewWorld"), 1u);
  }
}

// A world suite whose dispose notes how many of the effect's heap blocks were freed by then.
thread_local int64_t frees_at_dispose = -1;
PF_WorldSuite2 NotingWorldSuite() {
  static const PF_WorldSuite2 host = *simhost::WorldSuite2();
  PF_WorldSuite2 suite = host;
  suite.PF_DisposeWorld = [](PF_ProgPtr effect_ref, PF_EffectWorld* world) {
    frees_at_dispose = alloc_probe::ThisThread().frees;
    return host.PF_DisposeWorld(effect_ref, world);
  };
  return suite;
}

TEST_P(RenderDriverDepthTest, FieldIsGivenBackBeforeTheRigIsDestroyedOnEveryWayOut) {
  struct Case {
    const char* name;
    const char* failing;  // a service made to fail, or null
    PF_Err result;
  };
  const Case cases[] = {
      {"finished render", nullptr, PF_Err_NONE},
      {"failing pixel stage", "progress", kHostError},
      {"sampling failing", "subpixel_sample", kHostError},
      {"float iterator suite missing (thrown)", nullptr, PF_Err_BAD_CALLBACK_PARAM},
  };
  for (const Case& c : cases) {
    const bool suite_missing = c.result == PF_Err_BAD_CALLBACK_PARAM;
    if (suite_missing && GetParam() != PF_PixelFormat_ARGB128) {
      continue;
    }
    SCOPED_TRACE(c.name);
    simhost::HostSettings settings = testing_support::FrameSettings(24, 16);
    settings.iterator_threads = 1;
    FrameHost frame(settings, testing_support::CodedLayer(24, 16));
    const PF_WorldSuite2 noting = NotingWorldSuite();
    frame.host().suites().Register(kPFWorldSuite, kPFWorldSuiteVersion2, &noting);
    std::string service = c.failing != nullptr ? c.failing : "";
    if (service == "subpixel_sample" && GetParam() == PF_PixelFormat_ARGB64) {
      service += "16";
    } else if (service == "subpixel_sample" && GetParam() == PF_PixelFormat_ARGB128) {
      service += "_float";
    }
    if (c.failing != nullptr) {
      // The replay reports progress a few times first; the failure lands in the iteration.
      const int k =
          service == "progress" ? static_cast<int>(frame.host().log().Count("progress")) + 40 : 5;
      frame.host().faults().FailCall(service, k, c.result);
    }
    if (suite_missing) {
      frame.host().faults().MakeSuiteAbsent(kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1);
    }
    frees_at_dispose = -1;
    alloc_probe::Scope allocations;
    const int64_t frees_before = alloc_probe::ThisThread().frees;
    const simhost::RenderResult result = frame.Render(GetParam());
    EXPECT_EQ(result.err, c.result);
    EXPECT_EQ(frees_at_dispose, frees_before) << "the rig went before the field";
    EXPECT_EQ(allocations.outstanding(), 0);
    EXPECT_TRUE(frame.host().ledger().Balanced()) << frame.host().ledger().Report();
  }
}

}  // namespace
