// The census counts what the effect calls, maths and samplers alike, and keeps the arguments,
// without changing an answer; once stopped the host's ANSI block is its own again.
#include "simhost/instruments/call_census.h"

#include <gtest/gtest.h>

#include <math.h>

#include <map>
#include <string>

#include "hostapi/visit_pixel_format.h"
#include "simhost/instruments/instrumented_host.h"
#include "support/frame_host.h"

namespace {

TEST(CallCensusTest, CountsTheMathsAndTheSamplesWithTheirArgumentsAndGivesTheHostsAnswers) {
  simhost::InstrumentedHost host;
  // A copy taken by value before the census starts. A reference would show whatever the block
  // holds later and make the pointer checks at the end meaningless.
  const PF_ANSICallbacks before = host.utils()->ansi;
  simhost::World source(4, 4, PF_PixelFormat_ARGB32);
  // The one pixel set, with alpha 200 at x 1, y 2, so a sample taken there can be told from its
  // neighbours.
  source.At<PF_Pixel8>(1, 2) = PF_Pixel8{200, 10, 20, 30};
  simhost::CallCensus census;
  census.Start(host);
  auto call = host.NewCall(PF_Cmd_RENDER);
  host.Run(*call, [&](simhost::Call& c) {
    const PF_ANSICallbacks& ansi = c.in_data.utils->ansi;
    // Compared exactly, without a tolerance: the counted function has to pass on the very value
    // the maths library gives.
    EXPECT_EQ(ansi.sin(0.5), ::sin(0.5));
    EXPECT_EQ(ansi.sin(2.0), ::sin(2.0));
    EXPECT_EQ(ansi.sqrt(2.0), std::sqrt(2.0));
    EXPECT_EQ(ansi.pow(0.25, 0.5), 0.5);
    const void* table = nullptr;
    EXPECT_EQ(c.in_data.pica_basicP->AcquireSuite(kPFSampling8Suite, 1, &table), kSPNoError);
    const auto* suite = static_cast<const PF_Sampling8Suite1*>(table);
    // Zeroed, so both radii are 0 for the first sample; those are the two zeros expected among its
    // recorded arguments.
    PF_SampPB block{};
    block.src = source.def();
    PF_Pixel8 pixel{};
    // Positions are 16.16 fixed point: 1 << 16 is 1.0 and 2 << 16 is 2.0, which falls exactly on
    // the pixel set above.
    EXPECT_EQ(suite->subpixel_sample(c.in_data.effect_ref, 1 << 16, 2 << 16, &block, &pixel),
              PF_Err_NONE);
    EXPECT_EQ(pixel.alpha, 200);
    // The radii 3 and 4 differ from each other and from the position 5, 6, so arguments recorded
    // in the wrong order would show.
    block.x_radius = 3;
    block.y_radius = 4;
    EXPECT_EQ(suite->area_sample(c.in_data.effect_ref, 5, 6, &block, &pixel), PF_Err_NONE);
    return c.in_data.pica_basicP->ReleaseSuite(kPFSampling8Suite, 1);
  });
  census.Stop();

  const std::map<std::string, std::int64_t> counts = census.Counts();
  EXPECT_EQ(counts.at("sin"), 2);
  EXPECT_EQ(counts.at("sqrt"), 1);
  EXPECT_EQ(counts.at("pow"), 1);
  // A function that was not called has no entry at all, rather than an entry of 0.
  EXPECT_EQ(counts.count("cos"), 0u);
  EXPECT_EQ(counts.at("subpixel_sample"), 1);
  EXPECT_EQ(counts.at("area_sample"), 1);
  // Arguments of successive calls run on in one list: two calls of sin give two values, while the
  // single call of pow also gives two.
  EXPECT_EQ(census.MathsOf("sin").arguments, (std::vector<double>{0.5, 2.0}));
  EXPECT_EQ(census.MathsOf("pow").arguments, (std::vector<double>{0.25, 0.5}));
  EXPECT_EQ(census.samples().at("subpixel_sample").arguments,
            (std::vector<PF_Fixed>{1 << 16, 2 << 16, 0, 0}));
  EXPECT_EQ(census.samples().at("area_sample").arguments, (std::vector<PF_Fixed>{5, 6, 3, 4}));
  EXPECT_EQ(host.utils()->ansi.sin, before.sin);
  EXPECT_EQ(host.utils()->ansi.sqrt, before.sqrt);
  EXPECT_EQ(host.utils()->ansi.pow, before.pow);
  // Checked too although nothing called cos, since stopping must restore the functions that went
  // unused.
  EXPECT_EQ(host.utils()->ansi.cos, before.cos);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

// Over a whole frame of each depth, the census's count of every service is the call log's, and
// the frame is the same as one rendered without it.
TEST(CallCensusTest, ItsCountsOfAFrameAreTheCallLogsAndTheFrameIsUnchanged) {
  for (PF_PixelFormat format : testing_support::kAllDepths) {
    SCOPED_TRACE(testing_support::DepthName(format));
    testing_support::FrameHost plain;
    // The reference frame comes from a host of its own, which no census has touched.
    const simhost::RenderResult expected = plain.Render(format);
    testing_support::FrameHost frame;
    simhost::CallCensus census;
    census.Start(frame.host());
    const simhost::RenderResult result = frame.Render(format);
    census.Stop();
    ASSERT_EQ(result.err, PF_Err_NONE);
    EXPECT_EQ(testing_support::PixelBytes(*result.output),
              testing_support::PixelBytes(*expected.output));
    std::map<std::string, std::int64_t> logged;
    for (const simhost::LoggedCall& entry : frame.host().log().Entries()) {
      ++logged[entry.service];
    }
    std::map<std::string, std::int64_t> counted = census.Counts();
    // Checked before the maths entries are erased, as the comparison below would not notice if
    // they had been missed.
    EXPECT_GT(counted.at("sin"), 0);
    EXPECT_GT(counted.at("sqrt"), 0);
    for (const char* maths : {"sqrt", "sin", "cos", "pow"}) {
      // The log is expected to hold services but no maths, so these four are dropped before
      // comparing. Erasing a name that was not counted does nothing.
      counted.erase(maths);
    }
    // Whole maps are compared, so a service known to just one side fails as surely as a differing
    // count.
    EXPECT_EQ(counted, logged);
  }
}

}  // namespace
