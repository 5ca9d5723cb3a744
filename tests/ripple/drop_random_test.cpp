#include "ripple/drop_random.h"

#include <gtest/gtest.h>

namespace {

TEST(DropRandom, FollowsTheExampleRandOfTheCStandard) {
  struct SequenceCase {
    A_u_long seed;
    A_u_long draws[8];
  };
  const SequenceCase cases[] = {
      {0, {0, 21468, 9988, 22117, 3498, 16927, 16045, 19741}},
      // The seed of a frame at a negative time: the state is unsigned and wraps.
      {0xFFFFFFFFu, {15929, 4409, 9862, 26718, 8713, 28226, 9080, 32063}},
      {285, {14789, 737, 13055, 21408, 24632, 7789, 2314, 14111}},
  };
  for (const SequenceCase& c : cases) {
    DropRandom random(c.seed);
    for (A_u_long expected : c.draws) {
      EXPECT_EQ(random.Draw(), expected) << "seed " << c.seed;
    }
  }
}

}  // namespace
