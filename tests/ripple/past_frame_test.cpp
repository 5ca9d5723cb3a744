#include "ripple/past_frame.h"

#include <gtest/gtest.h>

#include "support/std_in_data.h"

namespace {

struct PastFrameCase {
  A_long current_time;
  A_long local_time_step;
  A_long steps_back;
  double age;
  A_long read_time;
  A_u_long seed;
};

TEST(PastFrame, AgeReadTimeAndSeedOfAFrameStepsBack) {
  const PastFrameCase cases[] = {
      // 30 frames per second at time 300, fifteen frames back.
      {300, 1, 15, 15.0, 285, 285},
      // One step later the same frame is one step older, with the same seed.
      {301, 1, 16, 16.0, 285, 285},
      // Half a step past the grid: read half a step later than the frame's grid point.
      {301, 2, 1, 1.5, 298, 298},
      // 7 x (8 + 5/7) comes out just below 61 and truncates to 60.
      {5, 7, 8, 8.0 + 5.0 / 7.0, -55, 0xFFFFFFC8u},
      // Negative times: the grid point lies toward zero and the seed wraps.
      {-5, 2, 1, 0.5, -6, 0xFFFFFFFAu},
  };
  for (const PastFrameCase& c : cases) {
    testing_support::StdInData in;
    in.in_data.current_time = c.current_time;
    in.in_data.local_time_step = c.local_time_step;
    in.in_data.time_scale = 30;
    const PastFrame frame = PastFrameAt(FrameTiming(in.in_data), c.steps_back);
    SCOPED_TRACE(testing::Message() << "time " << c.current_time << " step " << c.local_time_step
                                    << " back " << c.steps_back);
    EXPECT_EQ(frame.age, c.age);
    EXPECT_EQ(frame.read_time, c.read_time);
    EXPECT_EQ(frame.seed, c.seed);
  }
}

}  // namespace
