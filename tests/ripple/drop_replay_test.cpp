// The replay on plain values: where its past frames lie, what it asks through its callbacks, in
// which order, and how a progress answer stops it. The replay through the host, with worked fields,
// is in tests/render/host_replay_test.cpp.
#include "ripple/drop_replay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "ripple/float_field.h"
#include "support/std_in_data.h"

namespace {

// One question the replay asked: a control at a time, or a progress report (count, total).
struct Asked {
  bool progress;
  DropControl control;
  A_long first;
  A_long second;
  bool operator==(const Asked&) const = default;
};

Asked Read(DropControl control, A_long time) {
  return {false, control, time, 0};
}
Asked Progress(A_long count, A_long total) {
  return {true, DropControl::kDripRate, count, total};
}

class FakeHost final : public ReplayCallbacks {
 public:
  std::function<double(DropControl, A_long)> value = [](DropControl, A_long) { return 1.0; };
  // The answer to the report with this count (1-based); 0 for every other.
  A_long stop_at = 0;
  PF_Err stop_answer = PF_Interrupt_CANCEL;
  std::vector<Asked> asked;

  double ReadAt(DropControl control, A_long what_time) override {
    asked.push_back(Read(control, what_time));
    return value(control, what_time);
  }
  PF_Err Progress(A_long count, A_long total) override {
    asked.push_back(::Progress(count, total));
    return count == stop_at ? stop_answer : PF_Err_NONE;
  }
  // Bands in a shuffled order, as threads may take them; none may depend on another.
  PF_Err ForEachBand(A_long band_count, A_long, const BandWork& work) override {
    ++band_runs;
    for (A_long band = band_count - 1; band >= 0; band -= 2) {
      work.Add(band);
    }
    for (A_long band = band_count - 2; band >= 0; band -= 2) {
      work.Add(band);
    }
    return PF_Err_NONE;
  }
  int band_runs = 0;
};

// 30 frames per second at frame 300 on a 64 x 48 field, as a classic render.
struct Replay {
  testing_support::StdInData in;
  testing_support::FloatField field{64, 48};
  FakeHost host;
  ReplayScratch lists;

  Replay() {
    in.in_data.time_scale = 30;
    in.in_data.time_step = 1;
    in.in_data.local_time_step = 1;
    in.in_data.current_time = 300;
    in.in_data.width = 64;
    in.in_data.height = 48;
  }
  PF_Err Run(double longevity_frames) {
    const FrameTiming timing(ClockOf(in.in_data));
    const PixelScale scale(GridOf(in.in_data));
    const RenderGeometry geometry(LayerSizeOf(in.in_data), scale, PlacementOf(field.world()),
                                  PlacementOf(field.world()), false, in.maths());
    return ReplayDrops(timing, scale, geometry, longevity_frames, in.maths(), host,
                       HeightFieldView(field.world()), lists);
  }
};

std::vector<Asked> FrameAsked(A_long time, A_long count, A_long total) {
  return {Read(DropControl::kDripRate, time), Read(DropControl::kRippling, time),
          Read(DropControl::kRippleHeight, time), Read(DropControl::kSpreading, time),
          Progress(count, total)};
}

TEST(DropReplayValues, EachPastFrameReadsItsFourControlsAtItsTimeThenReportsProgress) {
  Replay replay;
  ASSERT_EQ(replay.Run(4.0), PF_Err_NONE);
  std::vector<Asked> expected;
  for (A_long back = 1; back <= 3; ++back) {
    const auto frame = FrameAsked(300 - back, back, 8);
    expected.insert(expected.end(), frame.begin(), frame.end());
  }
  EXPECT_EQ(replay.host.asked, expected);
  EXPECT_GT(replay.field.ChangedCount(), 0);
  EXPECT_TRUE(replay.field.PaddingIntact());
}

// At 29.97 frames per second on a layer whose own frames are half the composition's step, the
// past frames are the layer's: read one local step (1001) apart, not one host step (2002).
TEST(DropReplayValues, PastFramesAreTheLayersOwnFramesOnItsTimeScale) {
  Replay replay;
  replay.in.in_data.time_scale = 30000;
  replay.in.in_data.time_step = 2002;
  replay.in.in_data.local_time_step = 1001;
  replay.in.in_data.current_time = 4004;
  ASSERT_EQ(replay.Run(4.0), PF_Err_NONE);
  std::vector<Asked> expected;
  for (A_long back = 1; back <= 3; ++back) {
    const auto frame = FrameAsked(4004 - back * 1001, back, 8);
    expected.insert(expected.end(), frame.begin(), frame.end());
  }
  EXPECT_EQ(replay.host.asked, expected);
}

TEST(DropReplayValues, AFrameWithoutCandidatesOrAmplitudeAsksNoMoreAndReportsNothing) {
  Replay replay;
  // No drip one frame back; no ripple height two frames back.
  replay.host.value = [](DropControl control, A_long time) {
    if (control == DropControl::kDripRate && time == 299) {
      return 0.0;
    }
    return control == DropControl::kRippleHeight && time == 298 ? 0.0 : 1.0;
  };
  ASSERT_EQ(replay.Run(3.0), PF_Err_NONE);
  const std::vector<Asked> expected = {
      Read(DropControl::kDripRate, 299), Read(DropControl::kDripRate, 298),
      Read(DropControl::kRippling, 298), Read(DropControl::kRippleHeight, 298),
      Read(DropControl::kSpreading, 298)};
  EXPECT_EQ(replay.host.asked, expected);
  EXPECT_EQ(replay.field.ChangedCount(), 0);
}

TEST(DropReplayValues, AProgressAnswerOtherThanZeroStopsTheReplayWithThatAnswer) {
  for (PF_Err answer : {PF_Err(PF_Interrupt_CANCEL), PF_Err(12345)}) {
    Replay replay;
    replay.host.stop_at = 2;
    replay.host.stop_answer = answer;
    EXPECT_EQ(replay.Run(10.0), answer);
    ASSERT_EQ(replay.host.asked.size(), 10u) << "two frames asked, nothing after the stop";
    EXPECT_EQ(replay.host.asked.back(), Progress(2, 20));
  }
}

TEST(DropReplayValues, ALifeOfAFrameOrLessAsksNothing) {
  for (double longevity : {1.0, 0.5, 0.0, -3.0}) {
    Replay replay;
    EXPECT_EQ(replay.Run(longevity), PF_Err_NONE);
    EXPECT_TRUE(replay.host.asked.empty()) << longevity;
    EXPECT_EQ(replay.field.ChangedCount(), 0);
  }
}

// The replay's time arithmetic: which frame lies steps_back local steps before the current one.
TEST(PastFrame, AgeReadTimeAndSeedOfAFrameStepsBack) {
  struct Case {
    const char* what;
    A_long current_time;
    A_long local_time_step;
    A_long steps_back;
    double age;
    A_long read_time;
    A_u_long seed;
  };
  // clang-format off
  const Case cases[] = {
      {"30 frames per second at time 300, fifteen frames back", 300, 1, 15, 15.0, 285, 285},
      {"one step later the same frame is one step older, with the same seed", 301, 1, 16, 16.0, 285, 285},
      {"half a step past the grid: read half a step after the frame's grid point", 301, 2, 1, 1.5, 298, 298},
      {"7 x (8 + 5/7) comes out just below 61 and truncates to 60", 5, 7, 8, 8.0 + 5.0 / 7.0, -55, 0xFFFFFFC8u},
      {"negative times: the grid point lies toward zero and the seed wraps", -5, 2, 1, 0.5, -6, 0xFFFFFFFAu},
      {"the lowest time reads at the lowest time, the seed wraps", INT32_MIN, 1, 1, 1.0, INT32_MIN, 0x7FFFFFFFu},
      {"time run backwards from the highest reads at the highest", INT32_MAX, -1, 2, 2.0, INT32_MAX, 0x80000001u},
  };
  // clang-format on
  for (const Case& c : cases) {
    testing_support::StdInData in;
    in.in_data.current_time = c.current_time;
    in.in_data.local_time_step = c.local_time_step;
    in.in_data.time_scale = 30;
    const PastFrame frame = PastFrameAt(FrameTiming(ClockOf(in.in_data)), c.steps_back);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(frame.age, c.age);
    EXPECT_EQ(frame.read_time, c.read_time);
    EXPECT_EQ(frame.seed, c.seed);
  }
}

}  // namespace
