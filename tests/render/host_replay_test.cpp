#include "ripple/drop_replay.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "host_calls/call_records.h"
#include "params/param_index.h"
#include "render/render_driver.h"
#include "ripple/float_field.h"
#include "ripple/frame_drops.h"
#include "ripple/ripple_kernel.h"
#include "support/alloc_probe.h"
#include "support/replay_host.h"

namespace {

using testing_support::Heights;
using testing_support::ReplayHost;

// "Drip Rate" 0.25 (five candidates) on the frames at the given times and 0 on every other.
std::vector<simhost::Keyframe> DripOnlyAt(const std::vector<A_long>& times) {
  std::vector<simhost::Keyframe> keys;
  for (A_long t : times) {
    keys.push_back({t - 1, 0.0});
    keys.push_back({t, 0.25});
    keys.push_back({t + 1, 0.0});
  }
  return keys;
}

// One past frame's drops as the replay should add them, with the frame's quantities worked out
// by hand.
struct ExpectedFrame {
  A_u_long seed;
  double age;
  double amplitude;
  double spread;
  double wave_factor;
};

// The field a replay at 30 frames per second and N = 30 should build on the 64 x 48 layer from
// these frames, in the order given (the replay goes from the newest past frame back).
Heights ExpectedField(simhost::InstrumentedHost& host, const std::vector<ExpectedFrame>& frames) {
  PF_InData in{};
  in.utils = host.utils();
  in.downsample_x = {1, 1};
  in.downsample_y = {1, 1};
  in.pixel_aspect_ratio = {1, 1};
  in.width = 64;
  in.height = 48;
  const PixelScale scale(GridOf(in));
  testing_support::FloatField field(64, 48);
  const RenderGeometry geometry(LayerSizeOf(in), scale, PlacementOf(field.world()),
                                PlacementOf(field.world()), false, MathsOf(in.utils->ansi));
  for (const ExpectedFrame& f : frames) {
    const FrameDrops drops{f.seed, f.age, 5.0, f.amplitude, f.spread, 1.0 / 30.0, 1.0};
    drops.ForEach(geometry, [&](const Drop& drop) {
      RippleKernel(MathsOf(in.utils->ansi), scale, drop.centre, drop.amplitude, drop.radius,
                   f.wave_factor, HeightFieldView(field.world()));
    });
  }
  return testing_support::CopyHeights(field.world());
}

void ExpectSameHeights(const Heights& actual, const Heights& expected) {
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  for (A_long y = 0; y < actual.height; ++y) {
    for (A_long x = 0; x < actual.width; ++x) {
      ASSERT_EQ(actual.At(x, y), expected.At(x, y)) << "pixel " << x << "," << y;
    }
  }
}

// The replay's own reports. The iterator that adds the rings reports too, but always at the
// replay's total, which the replay's reports (steps back, below half the total) never reach.
std::vector<std::vector<int64_t>> ProgressReports(simhost::InstrumentedHost& host) {
  std::vector<std::vector<int64_t>> reports;
  for (const simhost::LoggedCall& entry : host.log().Of("progress")) {
    if (entry.ints[0] != entry.ints[1]) {
      reports.push_back(entry.ints);
    }
  }
  return reports;
}

double SliderAt(simhost::InstrumentedHost& host, PF_ParamIndex index, A_long time) {
  return static_cast<double>(host.params().ValueAt(index, time, 1, 30)->u.fd.value) / 65536.0;
}

struct TimeBaseCase {
  const char* name;
  A_u_long time_scale;
  A_long local_time_step;
  A_long time_step;
  A_long current_time;
  double longevity_frames;
  // The read time of the frame one step back, and how much earlier each further frame is read.
  A_long first_read_time;
  A_long read_time_step;
  A_long frames;
  A_long progress_total;
};

TEST(DropReplay, ReadsTheDropParametersOfEachPastFrameAtThatFramesTime) {
  const TimeBaseCase cases[] = {
      {"30 fps", 30, 1, 1, 300, 30.0, 299, 1, 29, 60},
      // Half a local step past the grid; the render's own time step is not the frame step.
      {"half a step past", 60, 2, 4, 601, 30.0, 598, 2, 29, 60},
      {"N 30.5", 30, 1, 1, 300, 30.5, 299, 1, 30, 61},
      {"N 29.97", 30, 1, 1, 300, 29.97, 299, 1, 29, 59},
      // 29.97 fps with the current time between two frames: each past frame is read at its own
      // grid point.
      {"29.97 fps", 30000, 1001, 1001, 10510, 30000.0 / 1001.0, 9009, 1001, 29, 59},
  };
  for (const TimeBaseCase& c : cases) {
    simhost::HostSettings settings = testing_support::ReplaySettings();
    settings.time_scale = c.time_scale;
    settings.local_time_step = c.local_time_step;
    settings.time_step = c.time_step;
    ReplayHost replay(settings);
    SCOPED_TRACE(c.name);
    ASSERT_EQ(replay.Replay(c.current_time, c.longevity_frames), PF_Err_NONE);

    std::vector<std::vector<int64_t>> expected_checkouts;
    std::vector<std::vector<int64_t>> expected_reports;
    for (A_long a = 1; a <= c.frames; ++a) {
      const A_long t = c.first_read_time - (a - 1) * c.read_time_step;
      for (PF_ParamIndex index :
           {kParamDripRate, kParamRippling, kParamRippleHeight, kParamSpreading}) {
        expected_checkouts.push_back({index, t, c.local_time_step, c.time_scale});
      }
      expected_reports.push_back({a, c.progress_total});
    }
    std::vector<std::vector<int64_t>> checkouts;
    for (const simhost::LoggedCall& entry : replay.host().log().Of("checkout_param")) {
      checkouts.push_back(entry.ints);
    }
    EXPECT_EQ(checkouts, expected_checkouts);
    EXPECT_EQ(ProgressReports(replay.host()), expected_reports);
    EXPECT_TRUE(replay.host().ledger().Balanced()) << replay.host().ledger().Report();
  }
}

TEST(DropReplay, FramesWithoutDropsReportNoProgress) {
  struct QuietCase {
    const char* name;
    const char* param;
    double value;
    double longevity_frames;
    size_t checkouts;
    size_t reports;
  };
  const QuietCase cases[] = {
      {"Drip Rate 0", "Drip Rate", 0.0, 30.0, 29, 0},
      {"Ripple Height 0", "Ripple Height", 0.0, 30.0, 4 * 29, 0},
      // Rings of radius 0 add nothing, but every frame still counts.
      {"Spreading 0", "Spreading", 0.0, 30.0, 4 * 29, 29},
      {"N of 1", "Drip Rate", 1.0, 1.0, 0, 0},
      {"Longevity 0.02 s", "Drip Rate", 1.0, 0.6, 0, 0},
  };
  for (const QuietCase& c : cases) {
    ReplayHost replay;
    replay.host().params().SetValue(c.param, c.value);
    Heights heights;
    SCOPED_TRACE(c.name);
    ASSERT_EQ(replay.Replay(300, c.longevity_frames, &heights), PF_Err_NONE);
    EXPECT_EQ(replay.host().log().Count("checkout_param"), c.checkouts);
    EXPECT_EQ(replay.host().log().Count("progress"), c.reports);
    EXPECT_EQ(heights.NonZeroCount(), 0);
  }
}

TEST(DropReplay, TheSameFrameReplayedTwiceGivesTheSameField) {
  ReplayHost replay;
  Heights first;
  Heights second;
  ASSERT_EQ(replay.Replay(300, 30.0, &first), PF_Err_NONE);
  ASSERT_EQ(replay.Replay(300, 30.0, &second), PF_Err_NONE);
  EXPECT_GT(first.NonZeroCount(), 64 * 48 / 2);
  EXPECT_EQ(first.values, second.values);
}

TEST(DropReplay, OneStepLaterTheRingsOfAFrameAreWiderAndFainter) {
  ReplayHost replay;
  replay.host().params().SetKeyframes("Drip Rate", DripOnlyAt({285}), 30);

  // At time 300 the frame of time 285 is 15 steps old: M = (1 - 15/30) x 0.01, radii from 50.
  Heights at_300;
  ASSERT_EQ(replay.Replay(300, 30.0, &at_300), PF_Err_NONE);
  EXPECT_EQ(ProgressReports(replay.host()), (std::vector<std::vector<int64_t>>{{15, 60}}));
  const Heights expected_300 = ExpectedField(replay.host(), {{285, 15.0, 0.005, 100.0, 0.2}});
  ExpectSameHeights(at_300, expected_300);
  EXPECT_GT(expected_300.NonZeroCount(), 100);

  // At time 301 the same drops are 16 steps old, 100/30 wider and one step fainter.
  replay.host().log().Clear();
  Heights at_301;
  ASSERT_EQ(replay.Replay(301, 30.0, &at_301), PF_Err_NONE);
  EXPECT_EQ(ProgressReports(replay.host()), (std::vector<std::vector<int64_t>>{{16, 60}}));
  ExpectSameHeights(at_301,
                    ExpectedField(replay.host(), {{285, 16.0, 0.004666666666666667, 100.0, 0.2}}));
  EXPECT_NE(at_300.values, at_301.values);
}

// Half a local step past the grid the frame of time 570 is 15.5 steps old: its rings are half a
// step wider and its amplitude half a step fainter than on the grid point.
TEST(DropReplay, BetweenGridPointsTheAgeCountsThePartOfAStepSinceTheGrid) {
  simhost::HostSettings settings = testing_support::ReplaySettings();
  settings.time_scale = 60;
  settings.local_time_step = 2;
  settings.time_step = 2;
  ReplayHost replay(settings);
  replay.host().params().SetKeyframes("Drip Rate", DripOnlyAt({570}), 60);

  // The read time is 601 - trunc(2 x 15.5), the seed 600 - 15 x 2.
  Heights heights;
  ASSERT_EQ(replay.Replay(601, 30.0, &heights), PF_Err_NONE);
  EXPECT_EQ(ProgressReports(replay.host()), (std::vector<std::vector<int64_t>>{{15, 60}}));
  const Heights expected =
      ExpectedField(replay.host(), {{570, 15.5, 0.004833333333333333, 100.0, 0.2}});
  EXPECT_GT(expected.NonZeroCount(), 100);
  ExpectSameHeights(heights, expected);
}

TEST(DropReplay, AnimatedParametersShapeOnlyTheDropsOfTheFramesTheyAreReadAt) {
  ReplayHost replay;
  simhost::InstrumentedHost& host = replay.host();
  host.params().SetKeyframes("Drip Rate", DripOnlyAt({285, 295}), 30);
  host.params().SetKeyframes("Spreading", {{280, 60.0}, {300, 140.0}}, 30);
  host.params().SetKeyframes("Rippling", {{280, 360.0}, {300, 720.0}}, 30);

  Heights heights;
  ASSERT_EQ(replay.Replay(300, 30.0, &heights), PF_Err_NONE);

  EXPECT_EQ(ProgressReports(host), (std::vector<std::vector<int64_t>>{{5, 60}, {15, 60}}));
  const auto wave_factor_at = [&](A_long t) {
    return SliderAt(host, kParamRippling, t) * (1.0 / 1800.0);
  };
  // Frame 295 comes first: 5 steps old, M = (1 - 5/30) x 0.01.
  const Heights expected = ExpectedField(
      host,
      {{295, 5.0, 0.008333333333333333, SliderAt(host, kParamSpreading, 295), wave_factor_at(295)},
       {285, 15.0, 0.005, SliderAt(host, kParamSpreading, 285), wave_factor_at(285)}});
  EXPECT_EQ(SliderAt(host, kParamSpreading, 285), 80.0);
  ExpectSameHeights(heights, expected);
}

TEST(DropReplay, AnInterruptedReplayStopsAtOnceWithTheHostsAnswer) {
  struct InterruptCase {
    int report;
    PF_Err answer;
  };
  const InterruptCase cases[] = {
      {1, PF_Interrupt_CANCEL}, {12, PF_Interrupt_CANCEL}, {29, PF_Interrupt_CANCEL}, {3, 12345}};
  for (const InterruptCase& c : cases) {
    ReplayHost replay;
    replay.host().faults().FailCall("progress", c.report, c.answer);
    SCOPED_TRACE(testing::Message() << "report " << c.report << " answer " << c.answer);
    EXPECT_EQ(replay.Replay(300, 30.0), c.answer);
    // Nothing of a later frame is read once the host has said stop.
    EXPECT_EQ(replay.host().log().Count("progress"), static_cast<size_t>(c.report));
    EXPECT_EQ(replay.host().log().Count("checkout_param"), static_cast<size_t>(4 * c.report));
    EXPECT_EQ(replay.host().ledger().WorldsDisposed(), 1);
    EXPECT_TRUE(replay.host().ledger().Balanced()) << replay.host().ledger().Report();
  }
}

TEST(DropReplay, AllocatesNothing) {
  ReplayHost replay;
  int64_t allocations = -1;
  const PF_Err err = replay.InRender([&](testing_support::RenderRecords& r) {
    ScratchWorld field(&r.context);
    PF_Err result = CreateHeightField(r.context, field);
    if (result != PF_Err_NONE) {
      return result;
    }
    r.frame.longevity_frames = 30.0;
    ReplayScratch lists;
    const alloc_probe::Scope probe;
    result = ReplayFrameDrops(r.context, r.frame, field, lists);
    allocations = probe.allocations();
    return result;
  });
  ASSERT_EQ(err, PF_Err_NONE);
  // The replay's 29 reports, then the band iterator's, which all stand at the total of 60.
  const auto reports = replay.host().log().Of("progress");
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                          [](const simhost::LoggedCall& call) { return call.ints[0] != 60; }),
            29);
  EXPECT_EQ(replay.host().log().Count("iterate"), 1u);
  // The past frames' records and the rings: one list each, however many drops fall.
  EXPECT_EQ(allocations, 2);
}

}  // namespace

namespace {

// The rings added band by band on the host's threads give every height the bits the rings give
// it one after another on one thread, in replay order, also in heavy rain where rings overlap in
// many layers and across the bands' edges, and in a storm of more rings than one batch holds,
// added batch after batch.
TEST(HostReplayThreadTest, BandsOnManyThreadsGiveTheHeightsOfRingsAddedOneByOne) {
  struct Case {
    const char* what;
    A_long width;
    A_long height;
    double drip_rate;
    double spreading;
    double longevity_frames;
    std::size_t batches;
  };
  const Case cases[] = {
      {"heavy rain", 150, 90, 5.0, 40.0, 60.0, 1},
      // About a thousand drops a frame, every ring over the whole field.
      {"storm", 24, 16, 100.0, 5000.0, 20.0, 2},
  };
  for (const Case& c : cases) {
    for (const int threads : {1, 7}) {
      SCOPED_TRACE(std::string(c.what) + " on " + std::to_string(threads) + " threads");
      simhost::HostSettings settings = testing_support::ReplaySettings();
      settings.layer_width = c.width;
      settings.layer_height = c.height;
      settings.iterator_threads = threads;
      ReplayHost replay(settings);
      replay.host().params().SetValue("Drip Rate", c.drip_rate);
      replay.host().params().SetValue("Spreading", c.spreading);
      Heights banded;
      ASSERT_EQ(replay.Replay(300, c.longevity_frames, &banded), PF_Err_NONE);
      EXPECT_EQ(replay.host().log().Count("iterate"), c.batches);

      Heights one_by_one;
      const PF_Err err = replay.InRender([&](testing_support::RenderRecords& r) {
        ScratchWorld gathered(&r.context);
        ScratchWorld field(&r.context);
        PF_Err result = CreateHeightField(r.context, gathered);
        if (result == PF_Err_NONE) {
          result = CreateHeightField(r.context, field);
        }
        if (result != PF_Err_NONE) {
          return result;
        }
        // The same past frames, gathered by a replay into a field set aside, then their drops
        // added ring by ring.
        r.frame.longevity_frames = c.longevity_frames;
        ReplayScratch lists;
        result = ReplayFrameDrops(r.context, r.frame, gathered, lists);
        const HeightFieldView view(*field.World());
        for (const ReplayScratch::PastDrops& frame : lists.past) {
          frame.drops.ForEach(r.frame.geometry, [&](const Drop& drop) {
            RippleKernel(r.frame.maths, r.frame.scale, drop.centre, drop.amplitude, drop.radius,
                         frame.wave_factor, view);
          });
        }
        one_by_one = testing_support::CopyHeights(*field.World());
        return result;
      });
      ASSERT_EQ(err, PF_Err_NONE);
      EXPECT_GT(banded.NonZeroCount(), c.width * c.height / 2);
      ExpectSameHeights(banded, one_by_one);
    }
  }
}

}  // namespace
