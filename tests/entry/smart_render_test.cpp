// The smart render negotiation through MainEntry: the two layer checkouts of the pre-render and
// the result rectangle it answers, and the render's checkouts, its empty request and its
// zero-sized worlds. The host's own checkouts are used where they can show the case; stand-in
// callbacks where a case needs a world or an answer the host would not give.
#include "entry/smart_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/main_entry.h"
#include "simhost/instruments/instrumented_host.h"
#include "support/frame_host.h"

// These two helpers stand outside the unnamed namespace because googletest finds them by
// argument-dependent lookup, which searches the namespace PF_LRect itself belongs to. Inside the
// unnamed namespace the EXPECT_EQ comparisons of rectangles would not compile.
static bool operator==(const PF_LRect& a, const PF_LRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Without this overload a failed comparison would print the rectangle as raw bytes instead of its
// four edges.
static void PrintTo(const PF_LRect& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

using simhost::RenderPath;
using testing_support::FrameHost;
using testing_support::PixelBytes;

// Both the fault injection and ProbeCheckoutLayer return this code, and the tests expect the same
// number back from the command, so a handler that replaced it with an error of its own would fail
// them.
constexpr PF_Err kHostError = 1234;

// --- Pre-render through the host's own layer checkout -------------------------------------

struct ResultRectCase {
  // Becomes the suffix of the generated test name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  A_long layer_width;
  A_long layer_height;
  // Applied to both axes. With {1, 2} the 40 by 30 layer is bounded at 20 by 15, which cuts a
  // request of {4, 3, 30, 40} to {4, 3, 20, 15}.
  PF_RationalScale downsample;
  PF_LRect request;
  PF_LRect max_rect;
  // The request with its edges clamped to max_rect. A request from 50 to 60 across a layer 40 wide
  // has both edges pulled to 40, which leaves zero width but keeps top 3 and bottom 15. An empty
  // layer is the exception: its own rectangle {0, 0, 0, 30} is answered whole, not {0, 3, 0, 15}.
  PF_LRect result_rect;
};

// clang-format off
const ResultRectCase kResultRectCases[] = {
    {"InsideReturnedUnchanged", 40, 30, {1, 1}, {4, 3, 20, 15}, {0, 0, 40, 30}, {4, 3, 20, 15}},
    {"PastTheRightEdgePulledBack", 40, 30, {1, 1}, {30, 3, 60, 15}, {0, 0, 40, 30}, {30, 3, 40, 15}},
    {"WhollyRightCollapsesOnTheRightEdge", 40, 30, {1, 1}, {50, 3, 60, 15}, {0, 0, 40, 30}, {40, 3, 40, 15}},
    {"HalfResolutionBoundsAtTheDownsampledSize", 40, 30, {1, 2}, {4, 3, 30, 40}, {0, 0, 20, 15}, {4, 3, 20, 15}},
    {"EmptyLayerGivesItsEmptyRectangle", 0, 30, {1, 1}, {4, 3, 20, 15}, {0, 0, 0, 30}, {0, 0, 0, 30}},
};
// clang-format on

class ResultRectTest : public testing::TestWithParam<ResultRectCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, ResultRectTest, testing::ValuesIn(kResultRectCases),
                         [](const testing::TestParamInfo<ResultRectCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Drives a complete smart frame, so the rectangles compared here are those the pre-render answered
// after the host's own layer checkout supplied the bounds.
TEST_P(ResultRectTest, PreRenderAnswersTheRequestClampedToTheWholeLayer) {
  const ResultRectCase& c = GetParam();
  FrameHost frame(testing_support::FrameSettings(c.layer_width, c.layer_height),
                  simhost::World(c.layer_width, c.layer_height, PF_PixelFormat_ARGB32));
  simhost::RenderRequest request = frame.Request(PF_PixelFormat_ARGB32, RenderPath::kSmart);
  request.region = c.request;
  request.downsample_x = c.downsample;
  request.downsample_y = c.downsample;
  const simhost::RenderResult result = frame.Render(request);
  EXPECT_EQ(result.err, PF_Err_NONE);
  EXPECT_EQ(result.max_result_rect, c.max_rect);
  EXPECT_EQ(result.result_rect, c.result_rect);
  EXPECT_TRUE(frame.host().ledger().Balanced()) << frame.host().ledger().Report();
}

TEST(SmartPreRenderTest, ProbesOnePixelThenAsksForTheWholeLayerAtTheCurrentTime) {
  // The composition's frame step differs from the layer's, so a checkout made with the wrong
  // one shows.
  simhost::HostSettings settings = testing_support::FrameSettings(40, 30);
  settings.time_step = 3;
  settings.local_time_step = 2;
  FrameHost frame(settings, testing_support::CodedLayer(40, 30));
  simhost::RenderRequest request = frame.Request(PF_PixelFormat_ARGB32, RenderPath::kSmart);
  // Smaller than the layer on purpose: a pre-render that passed the region on to its second
  // checkout would ask for {4, 3, 20, 15} and be caught below.
  request.region = PF_LRect{4, 3, 20, 15};
  request.time = 123;
  ASSERT_EQ(frame.Render(request).err, PF_Err_NONE);
  const auto checkouts = frame.host().log().Of("checkout_layer");
  ASSERT_EQ(checkouts.size(), 2u);
  // Parameter, checkout id, rectangle, time, time step, time scale.
  EXPECT_EQ(checkouts[0].ints, (std::vector<int64_t>{0, 9999, 0, 0, 1, 1, 123, 3, 30}));
  // The second checkout takes id 0 and the full 40 by 30 bounds. The step is 3, the composition's,
  // where the layer's would show as 2.
  EXPECT_EQ(checkouts[1].ints, (std::vector<int64_t>{0, 0, 0, 0, 40, 30, 123, 3, 30}));
  const auto pixels = frame.host().log().Of("checkout_layer_pixels");
  ASSERT_EQ(pixels.size(), 1u);
  // The render takes pixels under id 0 alone. The one-pixel probe under id 9999 serves only to
  // learn the layer's bounds, so its pixels are not fetched.
  EXPECT_EQ(pixels[0].ints, std::vector<int64_t>{0});
}

TEST(SmartPreRenderTest, EitherCheckoutFailingEndsThePreRenderWithItsCode) {
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    FrameHost frame(40, 30);
    frame.host().faults().FailCall("checkout_layer", k, kHostError);
    const simhost::RenderResult result =
        frame.Render(frame.Request(PF_PixelFormat_ARGB32, RenderPath::kSmart));
    EXPECT_EQ(result.err, kHostError);
    // No output exists because a failed pre-render ends the frame before the render stage.
    EXPECT_FALSE(result.output.has_value());
    // The count equals k: after the first checkout fails the second is not attempted.
    EXPECT_EQ(frame.host().log().Count("checkout_layer"), static_cast<std::size_t>(k));
    EXPECT_TRUE(frame.host().ledger().Balanced()) << frame.host().ledger().Report();
  }
}

// --- Pre-render with a stand-in checkout, to see the request it is handed ---------------

struct PreRenderProbe {
  // Copies of the requests rather than pointers, because the records belong to the caller and are
  // examined after the command has returned.
  std::vector<PF_RenderRequest> requests;
  std::vector<A_long> ids;
  // Handed back as the layer's bounds by a successful checkout, whatever rectangle was asked for.
  PF_LRect max_rect{0, 0, 40, 30};
  // Counts from 1. The callback records its call before comparing, so the count is at least 1 by
  // then and 0 means that no checkout fails.
  int fail_at = 0;
};
// The callback's signature has no room for test data, so the running test reaches it through this
// pointer. It must be set before the command runs, since ProbeCheckoutLayer dereferences it
// unconditionally.
thread_local PreRenderProbe* probe = nullptr;

// Records the request first and then fails or answers, so a failing call is counted too. On
// failure the result record is left unwritten.
PF_Err ProbeCheckoutLayer(PF_ProgPtr, PF_ParamIndex, A_long checkout_id,
                          const PF_RenderRequest* request, A_long, A_long, A_u_long,
                          PF_CheckoutResult* result) {
  probe->requests.push_back(*request);
  probe->ids.push_back(checkout_id);
  if (static_cast<int>(probe->ids.size()) == probe->fail_at) {
    return kHostError;
  }
  result->result_rect = request->rect;
  result->max_result_rect = probe->max_rect;
  return PF_Err_NONE;
}

// A pre-render record filled with values that differ from what the effect should ask for or
// answer, so that both a changed field and a preserved one can be told apart.
struct StandInPreRender {
  PF_PreRenderInput input{};
  PF_PreRenderOutput output{};
  PF_PreRenderCallbacks callbacks{};
  // Holds the addresses of the three members above, so the object has to stay where it was built:
  // a copy's extra would still point into the original.
  PF_PreRenderExtra extra{&input, &output, &callbacks};

  StandInPreRender() {
    callbacks.checkout_layer = &ProbeCheckoutLayer;
    // The right edge lies beyond the probe's bounds of 40, so the answered rectangle has to be
    // clamped to {4, 3, 40, 15}.
    input.output_request.rect = PF_LRect{4, 3, 60, 15};
    // Upper field and preserved colour are the opposite of what the checkouts must carry, while
    // the channel mask and the reserved value must come through as they are.
    input.output_request.field = PF_Field_UPPER;
    input.output_request.channel_mask = 0x7;
    input.output_request.preserve_rgb_of_zero_alpha = true;
    input.output_request.reserved[2] = 77;
    // What the host put there before the call, to show what the effect leaves alone.
    output.result_rect = PF_LRect{-1, -2, -3, -4};
    output.max_result_rect = PF_LRect{-5, -6, -7, -8};
    output.solid = true;
    output.flags = 0x55;
  }
};

PF_Err RunPreRender(FrameHost& frame, StandInPreRender& records) {
  auto call = frame.host().NewCall(PF_Cmd_SMART_PRE_RENDER);
  call->extra = &records.extra;
  return frame.host().Run(*call);
}

TEST(SmartPreRenderTest, CheckoutsAskForWholeFramesWithTheHostsChannelMask) {
  FrameHost frame(40, 30);
  PreRenderProbe seen;
  probe = &seen;
  StandInPreRender records;
  ASSERT_EQ(RunPreRender(frame, records), PF_Err_NONE);
  probe = nullptr;

  ASSERT_EQ(seen.requests.size(), 2u);
  EXPECT_EQ(seen.ids, (std::vector<A_long>{9999, 0}));
  EXPECT_EQ(seen.requests[0].rect, (PF_LRect{0, 0, 1, 1}));
  // The whole-layer request is built from the bounds the first checkout returned, which ties the
  // order of the two calls.
  EXPECT_EQ(seen.requests[1].rect, seen.max_rect);
  for (const PF_RenderRequest& request : seen.requests) {
    EXPECT_EQ(request.field, PF_Field_FRAME);
    EXPECT_FALSE(request.preserve_rgb_of_zero_alpha);
    EXPECT_EQ(request.channel_mask, 0x7);
    EXPECT_EQ(request.reserved[2], 77);
  }
  EXPECT_EQ(records.output.max_result_rect, seen.max_rect);
  EXPECT_EQ(records.output.result_rect, (PF_LRect{4, 3, 40, 15}));
  EXPECT_TRUE(records.output.solid);
  EXPECT_EQ(records.output.flags, 0x55);
  // The host's request itself is not changed.
  EXPECT_EQ(records.input.output_request.field, PF_Field_UPPER);
  EXPECT_EQ(records.input.output_request.rect, (PF_LRect{4, 3, 60, 15}));
}

// With k = 2 the layer's bounds are already known from the first answer, yet the output must still
// hold the host's negative values. The record may therefore be written only once both checkouts
// have succeeded.
TEST(SmartPreRenderTest, FailedCheckoutLeavesTheOutputRecordUntouched) {
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    FrameHost frame(40, 30);
    PreRenderProbe seen;
    seen.fail_at = k;
    probe = &seen;
    StandInPreRender records;
    EXPECT_EQ(RunPreRender(frame, records), kHostError);
    probe = nullptr;
    EXPECT_EQ(seen.ids.size(), static_cast<std::size_t>(k));
    EXPECT_EQ(records.output.result_rect, (PF_LRect{-1, -2, -3, -4}));
    EXPECT_EQ(records.output.max_result_rect, (PF_LRect{-5, -6, -7, -8}));
  }
}

// --- Smart render with stand-in checkouts handing out worlds of the test's choosing -------

struct StandInWorlds {
  bool null_input = false;
  bool null_output = false;
  int output_checkouts = 0;
};
thread_local StandInWorlds* worlds = nullptr;

// Recovers the running call from the effect reference and lends out its input world, ignoring the
// checkout id. A null world comes with a success code, so the effect has to test the pointer as
// well as the error.
PF_Err StandInLayerPixels(PF_ProgPtr effect_ref, A_long, PF_EffectWorld** pixels) {
  simhost::Call* call = simhost::Call::FromEffectRef(effect_ref);
  *pixels = worlds->null_input ? nullptr : call->input_world()->def();
  return PF_Err_NONE;
}

PF_Err StandInOutput(PF_ProgPtr effect_ref, PF_EffectWorld** output) {
  simhost::Call* call = simhost::Call::FromEffectRef(effect_ref);
  // Counted before the null choice, so handing out a null output still registers as a checkout.
  ++worlds->output_checkouts;
  *output = worlds->null_output ? nullptr : call->output_world()->def();
  return PF_Err_NONE;
}

// Supplies only the two checkout callbacks. The other members of the callback record stay zeroed,
// so the paths tested with it must not call them.
struct StandInSmartRender {
  PF_SmartRenderInput input{};
  PF_SmartRenderCallbacks callbacks{};
  PF_SmartRenderExtra extra{&input, &callbacks};

  explicit StandInSmartRender(PF_LRect request) {
    input.output_request.rect = request;
    callbacks.checkout_layer_pixels = &StandInLayerPixels;
    callbacks.checkout_output = &StandInOutput;
  }
};

struct SmartRenderCase {
  const char* name;
  PF_LRect request;
  A_long input_width;
  A_long input_height;
  A_long output_width;
  A_long output_height;
  // True expects exactly one fill and an output of zero bytes; false expects no fill and the bytes
  // the world was created with.
  bool fills;
};

// The first four requests are empty or inverted, such as {9, 0, 2, 4} with its right edge left of
// its left edge. The last four ask for the full 16 by 12, so there the zero-sized world decides
// the outcome.
const SmartRenderCase kSmartRenderCases[] = {
    {"EmptyWidthRequestFills", {5, 5, 5, 10}, 16, 12, 16, 12, true},
    {"EmptyHeightRequestFills", {0, 3, 8, 3}, 16, 12, 16, 12, true},
    {"InvertedRequestFills", {9, 0, 2, 4}, 16, 12, 16, 12, true},
    {"EmptyRequestFillsEvenWithAnEmptyInput", {5, 5, 5, 10}, 0, 12, 16, 12, true},
    {"InputOfWidthZeroFillsTheOutputTransparent", {0, 0, 16, 12}, 0, 12, 16, 12, true},
    {"InputOfHeightZeroFillsTheOutputTransparent", {0, 0, 16, 12}, 16, 0, 16, 12, true},
    {"OutputOfWidthZeroDrawsNothing", {0, 0, 16, 12}, 16, 12, 0, 12, false},
    {"OutputOfHeightZeroDrawsNothing", {0, 0, 16, 12}, 16, 12, 16, 0, false},
};

class SmartRenderWorldsTest : public testing::TestWithParam<SmartRenderCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, SmartRenderWorldsTest, testing::ValuesIn(kSmartRenderCases),
                         [](const testing::TestParamInfo<SmartRenderCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST_P(SmartRenderWorldsTest, RunsNoDriverAndTouchesTheOutputOnlyToFillIt) {
  const SmartRenderCase& c = GetParam();
  FrameHost frame(16, 12);
  simhost::InstrumentedHost& host = frame.host();
  auto call = host.NewCall(PF_Cmd_SMART_RENDER);
  call->SetInputWorld(testing_support::CodedLayer(c.input_width, c.input_height));
  // The final false leaves the pixels at kUnclearedByte rather than zero, without which a
  // transparent fill could not be told from no write at all.
  call->SetOutputWorld(
      simhost::World(c.output_width, c.output_height, PF_PixelFormat_ARGB32, false));
  call->output = nullptr;

  StandInWorlds seen;
  worlds = &seen;
  StandInSmartRender records(c.request);
  call->extra = &records.extra;
  EXPECT_EQ(host.Run(*call), PF_Err_NONE);
  worlds = nullptr;

  // The expected string takes its length from the world's own bytes, so one comparison serves all
  // the output sizes in the table.
  const std::string bytes = PixelBytes(*call->output_world());
  const char expected = c.fills ? '\0' : static_cast<char>(simhost::World::kUnclearedByte);
  EXPECT_EQ(bytes, std::string(bytes.size(), expected));
  EXPECT_EQ(host.log().Count("fill"), c.fills ? 1u : 0u);
  if (c.fills) {
    EXPECT_EQ(host.log().Of("fill")[0].text, "whole");
  }
  // The driver's first act is to read "Longevity (sec)".
  EXPECT_EQ(host.log().Count("checkout_param"), 0u);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

// A null world from the host is no error. Without an output there is nothing to write; without
// an input the output is made transparent, not left holding whatever the host put there.
TEST(SmartRenderTest, NullWorldFromTheHostIsNoErrorAndANullInputFillsTheOutput) {
  for (bool null_input : {true, false}) {
    SCOPED_TRACE(null_input ? "null input" : "null output");
    FrameHost frame(16, 12);
    simhost::InstrumentedHost& host = frame.host();
    auto call = host.NewCall(PF_Cmd_SMART_RENDER);
    call->SetOutputWorld(simhost::World(16, 12, PF_PixelFormat_ARGB32, false));
    call->output = nullptr;
    StandInWorlds seen;
    seen.null_input = null_input;
    // Exactly one of the two worlds is null in each pass, so the outcome can be laid to that one.
    seen.null_output = !null_input;
    worlds = &seen;
    StandInSmartRender records(PF_LRect{0, 0, 5, 5});
    call->extra = &records.extra;
    EXPECT_EQ(host.Run(*call), PF_Err_NONE);
    worlds = nullptr;
    // The output is asked for even when the input is null, since it is needed for the transparent
    // fill.
    EXPECT_EQ(seen.output_checkouts, 1);
    EXPECT_EQ(host.log().Count("fill"), null_input ? 1u : 0u);
    EXPECT_EQ(host.log().Count("checkout_param"), 0u);
    const std::string bytes = PixelBytes(*call->output_world());
    const char expected = null_input ? '\0' : static_cast<char>(simhost::World::kUnclearedByte);
    // The request covers only 5 by 5 of a 16 by 12 output, yet with a null input all of its bytes
    // must be zero.
    EXPECT_EQ(bytes, std::string(bytes.size(), expected));
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
  }
}

TEST(SmartRenderTest, FailedPixelOrOutputCheckoutEndsTheRenderWithItsCodeAndDrawsNothing) {
  for (const char* service : {"checkout_layer_pixels", "checkout_output"}) {
    SCOPED_TRACE(service);
    FrameHost frame;
    frame.host().faults().FailCall(service, 1, kHostError);
    simhost::RenderRequest request = frame.Request(PF_PixelFormat_ARGB32, RenderPath::kSmart);
    // Keeps the uncleared bytes in the output, so a stray write before the failure would show.
    request.clear_output = false;
    const simhost::RenderResult result = frame.Render(request);
    EXPECT_EQ(result.err, kHostError);
    const std::string bytes = PixelBytes(*result.output);
    EXPECT_EQ(bytes, std::string(bytes.size(), static_cast<char>(simhost::World::kUnclearedByte)));
    // Fixes the order of the checkouts: the layer's pixels come first, and when they fail the
    // output is never requested.
    EXPECT_EQ(frame.host().log().Count("checkout_output"),
              std::string(service) == "checkout_output" ? 1u : 0u);
    EXPECT_TRUE(frame.host().ledger().Balanced()) << frame.host().ledger().Report();
  }
}

// An empty request has no work but the fill, so a failing fill must surface as the command's
// result instead of being swallowed as success.
TEST(SmartRenderTest, FillResultIsTheResultOfAnEmptyRequest) {
  FrameHost frame(16, 12);
  simhost::InstrumentedHost& host = frame.host();
  host.faults().FailCall("fill", 1, kHostError);
  auto call = host.NewCall(PF_Cmd_SMART_RENDER);
  StandInWorlds seen;
  worlds = &seen;
  StandInSmartRender records(PF_LRect{3, 3, 3, 3});
  call->extra = &records.extra;
  EXPECT_EQ(host.Run(*call), kHostError);
  worlds = nullptr;
}

}  // namespace
