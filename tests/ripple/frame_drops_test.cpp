/*
 * Checks which candidates of one past frame become drops, and the centre, amplitude and radius
 * each drop gets. Each test copies the worked frame kFifteenBack, changes some fields, and
 * collects what ForEach reports for a fixed 640 x 480 geometry. The expected values follow one
 * random sequence started from the frame's seed, so a candidate's result depends on how many draws
 * the earlier ones took.
 */
#include "ripple/frame_drops.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/std_in_data.h"

namespace {

// A classic full-resolution 640 x 480 render: drops centre on (320, 240), diagonal 800.
RenderGeometry Geometry640x480() {
  testing_support::StdInData in;
  in.in_data.width = 640;
  in.in_data.height = 480;
  const PixelScale scale(GridOf(in.in_data));
  PF_EffectWorld layer{};
  layer.width = 640;
  layer.height = 480;
  return RenderGeometry(LayerSizeOf(in.in_data), scale, PlacementOf(layer), PlacementOf(layer),
                        false, in.maths());
}

std::vector<Drop> DropsOf(const FrameDrops& frame) {
  std::vector<Drop> drops;
  frame.ForEach(Geometry640x480(), [&](const Drop& drop) { drops.push_back(drop); });
  return drops;
}

// A gap in the returned numbers is a candidate whose first draw was even.
std::vector<A_long> CandidatesOf(const std::vector<Drop>& drops) {
  std::vector<A_long> candidates;
  for (const Drop& drop : drops) {
    candidates.push_back(drop.candidate);
  }
  return candidates;
}

// 30 frames per second, "Longevity (sec)" 1, "Drip Rate" 1, "Ripple Height" 100, "Spreading" 100,
// rendered at time 300: the frame fifteen steps back.
constexpr FrameDrops kFifteenBack{285, 15.0, 20.0, 0.005, 100.0, 1.0 / 30.0, 1.0};

// A miss uses one draw and a hit four, so candidate 4 starts at the eighth draw, 19741.
TEST(FrameDrops, OddFirstDrawsFallWithTheNextThreeDrawsAsPositionAndSize) {
  FrameDrops frame = kFifteenBack;
  frame.seed = 0;
  frame.candidates = 5.0;
  const std::vector<Drop> drops = DropsOf(frame);

  // Seed 0 draws 0, 21468, 9988 (even: no drops), then 22117, 3498, 16927, 16045, then 19741.
  ASSERT_EQ(CandidatesOf(drops), (std::vector<A_long>{3, 4}));
  // The position spans twice the diagonal around the centre: 3498 / 32768 x 1600 - 800 + 320.
  // Division by a power of two keeps it exact, hence EXPECT_EQ.
  EXPECT_EQ(drops[0].centre.x, -309.19921875);
  EXPECT_EQ(drops[0].centre.y, 266.513671875);
  // The size draw scales the amplitude by a half up to just under one: 0.005 x (0.5 + 0.5 x 16045
  // / 32768).
  EXPECT_DOUBLE_EQ(drops[0].amplitude, 0.0037241363525390625);
  EXPECT_EQ(drops[1].centre.x, 111.89453125);
  EXPECT_EQ(drops[1].centre.y, -149.35546875);
  EXPECT_DOUBLE_EQ(drops[1].amplitude, 0.0034354400634765627);
}

TEST(FrameDrops, FifteenFramesBackAtThirtyFramesPerSecond) {
  const std::vector<Drop> drops = DropsOf(kFifteenBack);

  EXPECT_EQ(CandidatesOf(drops),
            (std::vector<A_long>{0, 2, 3, 4, 5, 7, 8, 12, 13, 14, 15, 16, 17, 18}));
  // Seed 285 draws 14789 (odd), then 737, 13055, 21408.
  EXPECT_EQ(drops[0].centre.x, -444.013671875);
  EXPECT_EQ(drops[0].centre.y, 77.451171875);
  EXPECT_DOUBLE_EQ(drops[0].amplitude, 0.00413330078125);
  EXPECT_DOUBLE_EQ(drops[0].radius, 50.0);
  // Candidate 10 of 20 is half a step older than candidate 0. It is no drop here, so Radius is
  // asked directly.
  EXPECT_DOUBLE_EQ(kFifteenBack.Radius(10), 50.0 + 0.5 * 100.0 / 30.0);
  for (const Drop& drop : drops) {
    EXPECT_EQ(drop.radius, kFifteenBack.Radius(drop.candidate));
    EXPECT_GE(drop.amplitude, 0.5 * 0.005);
    EXPECT_LT(drop.amplitude, 0.005);
  }
}

TEST(FrameDrops, AFrameHasTheCandidateCountRoundedUp) {
  struct CountCase {
    double candidates;
    std::vector<A_long> dropped;
  };
  // From seed 0 candidates 0 to 2 miss and 3 and 4 fall.
  const CountCase cases[] = {{3.0, {}},     {3.01, {3}}, {4.0, {3}},
                             {4.5, {3, 4}}, {0.0, {}},   {-2.0, {}}};
  for (const CountCase& c : cases) {
    FrameDrops frame = kFifteenBack;
    frame.seed = 0;
    frame.candidates = c.candidates;
    EXPECT_EQ(CandidatesOf(DropsOf(frame)), c.dropped) << "K " << c.candidates;
  }
}

TEST(FrameDrops, OneStepLaterTheSameDropsAreWiderAndFainter) {
  // Rendering time 301 finds the frame of time 285 sixteen steps back.
  FrameDrops later = kFifteenBack;
  // The seed stays 285, so the draws repeat; only age and fade move on.
  later.age = 16.0;
  later.amplitude = (1.0 - 16.0 / 30.0) * 0.01;
  const std::vector<Drop> before = DropsOf(kFifteenBack);
  const std::vector<Drop> after = DropsOf(later);

  // Must stop the test on a mismatch, because the loop indexes both lists by the length of one.
  ASSERT_EQ(CandidatesOf(after), CandidatesOf(before));
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].centre.x, before[i].centre.x);
    EXPECT_EQ(after[i].centre.y, before[i].centre.y);
    // step30 x spread / N wider.
    EXPECT_NEAR(after[i].radius - before[i].radius, 100.0 / 30.0, 1e-12);
    EXPECT_NEAR(after[i].amplitude / before[i].amplitude, 14.0 / 15.0, 1e-12);
  }
}

}  // namespace
