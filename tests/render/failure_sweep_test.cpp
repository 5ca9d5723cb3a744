// Every host call of a render may fail. For a whole classic and a whole smart render at each
// depth, one host call at a time is made to fail (each suite missing in turn, each service
// returning an error at its k-th call, each allocation of the effect throwing), and the render
// must end with the result the effect's rules give (the host's code, 516 for a missing suite,
// 4 for an allocation failure, or success where a result is not examined), with every balance
// of the host back to zero and every allocation of the effect freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/alloc_probe.h"
#include "support/frame_host.h"

namespace {

using simhost::RenderPath;
using testing_support::DepthName;
using testing_support::FrameHost;

// Not a code the host or the effect produces itself, so passing it on is told apart from
// failing for another reason.
constexpr PF_Err kInjected = 1234;

struct SweepCase {
  PF_PixelFormat format;
  RenderPath path;
  // Draft renders sample subpixels, high quality renders areas.
  PF_Quality quality;
};

const SweepCase kSweepCases[] = {
    {PF_PixelFormat_ARGB32, RenderPath::kClassic, PF_Quality_LO},
    {PF_PixelFormat_ARGB32, RenderPath::kSmart, PF_Quality_HI},
    {PF_PixelFormat_ARGB64, RenderPath::kClassic, PF_Quality_HI},
    {PF_PixelFormat_ARGB64, RenderPath::kSmart, PF_Quality_LO},
    {PF_PixelFormat_ARGB128, RenderPath::kClassic, PF_Quality_LO},
    {PF_PixelFormat_ARGB128, RenderPath::kSmart, PF_Quality_HI},
};

simhost::HostSettings SweepSettings() {
  simhost::HostSettings settings = testing_support::FrameSettings(24, 16);
  settings.iterator_threads = 1;
  return settings;
}

struct SweepFrame : FrameHost {
  SweepFrame() : FrameHost(SweepSettings(), testing_support::CodedLayer(24, 16)) {
    Set("Drip Rate", 0.2);
    Set("Longevity (sec)", 0.2);
  }
};

// The result the effect's rules give when the k-th call of a service, logged as `call` in a
// clean render, fails with kInjected. `next` is the service logged after it.
PF_Err ExpectedResult(const SweepCase& c, const simhost::LoggedCall& call,
                      const std::string& next) {
  static const std::set<std::string> passed_on = {"PF_NewWorld",
                                                  "fill",
                                                  "progress",
                                                  "iterate",
                                                  "iterate16",
                                                  "iterate_float",
                                                  "subpixel_sample",
                                                  "subpixel_sample16",
                                                  "subpixel_sample_float",
                                                  "area_sample",
                                                  "area_sample16",
                                                  "area_sample_float",
                                                  "checkout_layer",
                                                  "checkout_layer_pixels",
                                                  "checkout_output"};
  static const std::set<std::string> not_examined = {"ReleaseSuite", "PF_DisposeWorld",
                                                     "checkout_param", "checkin_param",
                                                     "PF_GetFloatingPointColorFromColorDef"};
  if (passed_on.count(call.service) != 0) {
    return kInjected;
  }
  if (not_examined.count(call.service) != 0) {
    return PF_Err_NONE;
  }
  if (call.service == "PF_GetPixelFormat") {
    // The format stays unknown, and the depth dispatch refuses it.
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  if (call.service == "AcquireSuite") {
    if (call.text == kPlinketRainPassesSuite) {
      // Not offered to a render asked for no passes; either way it goes on without them.
      return PF_Err_NONE;
    }
    if (next == "PF_GetPixelFormat") {
      // A classic render's format query falls back on the deep-world flag, which tells 8 and
      // 16 bits apart (the host refuses to iterate a float world as 8 bits); a smart render's
      // world may be float, so it ends with the missing suite's code.
      return c.format == PF_PixelFormat_ARGB128 || c.path == RenderPath::kSmart
                 ? PF_Err_BAD_CALLBACK_PARAM
                 : PF_Err_NONE;
    }
    return PF_Err_BAD_CALLBACK_PARAM;
  }
  ADD_FAILURE() << "no rule for a failing " << call.service;
  return PF_Err_NONE;
}

// Calls of a per-pixel service are many; a few from the start, the middle and the end stand
// for all.
std::vector<int> SampledCalls(int count) {
  if (count <= 12) {
    std::vector<int> all;
    for (int k = 1; k <= count; ++k) {
      all.push_back(k);
    }
    return all;
  }
  std::set<int> sampled = {1, 2, 3, count / 3, count / 2, 2 * count / 3, count - 1, count};
  return {sampled.begin(), sampled.end()};
}

// Checked while the render's result is still held: its worlds are the host's, freed by the test.
void ExpectAllGivenBack(FrameHost& frame, const alloc_probe::Scope& allocations) {
  EXPECT_EQ(allocations.outstanding(), 0);
  EXPECT_TRUE(frame.host().ledger().Balanced()) << frame.host().ledger().Report();
}

class FailureSweepTest : public testing::TestWithParam<SweepCase> {
 protected:
  simhost::RenderResult Render(FrameHost& frame) {
    simhost::RenderRequest request = frame.Request(GetParam().format, GetParam().path);
    request.quality = GetParam().quality;
    return frame.Render(request);
  }
};

INSTANTIATE_TEST_SUITE_P(Renders, FailureSweepTest, testing::ValuesIn(kSweepCases),
                         [](const testing::TestParamInfo<SweepCase>& param_info) {
                           const SweepCase& c = param_info.param;
                           return std::string(DepthName(c.format)) +
                                  (c.path == RenderPath::kClassic ? "Classic" : "Smart") +
                                  (c.quality == PF_Quality_HI ? "High" : "Draft");
                         });

TEST_P(FailureSweepTest, EachHostCallFailingInTurnGivesTheRulesResultAndGivesEverythingBack) {
  std::vector<simhost::LoggedCall> clean;
  {
    SweepFrame frame;
    alloc_probe::Scope allocations;
    const simhost::RenderResult result = Render(frame);
    ASSERT_EQ(result.err, PF_Err_NONE);
    ExpectAllGivenBack(frame, allocations);
    for (simhost::LoggedCall& call : frame.host().log().Entries()) {
      if (call.service != "MainEntry") {
        clean.push_back(std::move(call));
      }
    }
  }
  std::map<std::string, std::vector<std::size_t>> calls_of;
  for (std::size_t i = 0; i < clean.size(); ++i) {
    calls_of[clean[i].service].push_back(i);
  }
  // The sweep is only as good as the render it starts from.
  for (const char* service : {"PF_NewWorld", "fill", "progress", "checkout_param"}) {
    EXPECT_NE(calls_of.count(service), 0u) << service;
  }

  for (const auto& [service, positions] : calls_of) {
    for (int k : SampledCalls(static_cast<int>(positions.size()))) {
      const std::size_t at = positions[static_cast<std::size_t>(k - 1)];
      const std::string next = at + 1 < clean.size() ? clean[at + 1].service : "";
      const PF_Err expected = ExpectedResult(GetParam(), clean[at], next);
      SCOPED_TRACE(service + " #" + std::to_string(k) + " " + clean[at].text);
      SweepFrame frame;
      frame.host().faults().FailCall(service, k, kInjected);
      alloc_probe::Scope allocations;
      const simhost::RenderResult result = Render(frame);
      EXPECT_EQ(result.err, expected);
      ExpectAllGivenBack(frame, allocations);
    }
  }
}

TEST_P(FailureSweepTest, EachSuiteMissingInTurnGives516AndGivesEverythingBack) {
  std::set<std::pair<std::string, int64_t>> suites;
  {
    SweepFrame frame;
    ASSERT_EQ(Render(frame).err, PF_Err_NONE);
    // The suites the render was handed; the rain passes' is offered only to renders asked for
    // passes.
    for (const simhost::LoggedCall& call : frame.host().log().Of("AcquireSuite")) {
      if (call.result == PF_Err_NONE) {
        suites.emplace(call.text, call.ints.at(0));
      }
    }
  }
  EXPECT_GE(suites.size(), 2u);
  for (const auto& [name, version] : suites) {
    SCOPED_TRACE(name + " " + std::to_string(version));
    SweepFrame frame;
    frame.host().faults().MakeSuiteAbsent(name, static_cast<int32_t>(version));
    alloc_probe::Scope allocations;
    const simhost::RenderResult result = Render(frame);
    EXPECT_EQ(result.err, PF_Err_BAD_CALLBACK_PARAM);
    ExpectAllGivenBack(frame, allocations);
  }
}

TEST_P(FailureSweepTest, EachAllocationFailingInTurnGivesOutOfMemoryAndFreesTheRest) {
  int64_t allocations_made = 0;
  {
    SweepFrame frame;
    alloc_probe::Scope allocations;
    const simhost::RenderResult result = Render(frame);
    ASSERT_EQ(result.err, PF_Err_NONE);
    allocations_made = allocations.allocations();
  }
  // At least the light rig.
  ASSERT_GE(allocations_made, 1);
  for (int64_t k = 1; k <= allocations_made; ++k) {
    SCOPED_TRACE(k);
    SweepFrame frame;
    alloc_probe::Scope allocations;
    alloc_probe::FailAllocation(k);
    const simhost::RenderResult result = Render(frame);
    EXPECT_EQ(result.err, PF_Err_OUT_OF_MEMORY);
    EXPECT_TRUE(alloc_probe::Fired());
    ExpectAllGivenBack(frame, allocations);
  }
}

}  // namespace
