#include "core/frame_timing.h"

#include <gtest/gtest.h>

namespace {

struct TimingCase {
  A_long current_time;
  A_long local_time_step;
  A_long aligned_time;
  A_long remainder;
  double remainder_fraction;
};

TEST(FrameTiming, AlignsTheCurrentTimeToTheLocalFrameGridTowardZero) {
  const TimingCase cases[] = {
      {7, 2, 6, 1, 0.5},
      {8, 2, 8, 0, 0.0},
      // Toward zero, not toward minus infinity.
      {-5, 2, -4, -1, -0.5},
      {-4, 2, -4, 0, 0.0},
      {300, 1, 300, 0, 0.0},
      // 29.97 frames per second on a time scale of 30000.
      {10510, 1001, 10010, 500, 500.0 / 1001.0},
      // No frame grid: building the record must not fail.
      {7, 0, 7, 0, 0.0},
  };
  for (const TimingCase& c : cases) {
    const FrameTiming timing(HostClock{c.current_time, 0, 0, c.local_time_step});
    SCOPED_TRACE(testing::Message() << "time " << c.current_time << " step " << c.local_time_step);
    EXPECT_EQ(timing.current_time, c.current_time);
    EXPECT_EQ(timing.aligned_time, c.aligned_time);
    EXPECT_EQ(timing.remainder, c.remainder);
    EXPECT_EQ(timing.remainder_fraction, c.remainder_fraction);
  }
}

}  // namespace
