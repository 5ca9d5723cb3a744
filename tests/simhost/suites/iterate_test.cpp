/*
 * Checks IterateWorld directly, without a host or a render call, over padded worlds. Small pixel
 * routines leave traces in the output, such as coordinates, visit counts or values copied from a
 * source, and the tests read them back once the call has returned. Thread counts vary because the
 * order in which rows finish may change while the pixels and the returned error may not. One
 * thread makes the stopping point after a failure or an interrupt exact; with several, the tests
 * ask for what has to be complete by then.
 */
#include "simhost/suites/iterate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "support/padded_world.h"

namespace {

using testing_support::PaddedWorld;

// Writes the pixel's own coordinates and counts its visits in alpha, so a missed pixel, a pixel
// visited twice or a wrong x, y shows in the output.
template <typename Pixel>
PF_Err StampCoordinates(void*, A_long x, A_long y, Pixel*, Pixel* out) {
  out->alpha = static_cast<decltype(out->alpha)>(out->alpha + 1);
  out->red = static_cast<decltype(out->red)>(x);
  out->green = static_cast<decltype(out->green)>(y);
  return PF_Err_NONE;
}

// An empty fixture: it exists to carry the pixel type, so that one test body runs at three depths.
template <typename Pixel>
class IterateThreads : public ::testing::Test {};
using Depths = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(IterateThreads, Depths);

TYPED_TEST(IterateThreads, EveryPixelOnceWhateverTheThreadCount) {
  // With 23 rows these counts cover a single thread, shares that do not come out even (2 and 7),
  // and more threads than there are rows (64).
  for (int threads : {1, 2, 7, 64}) {
    PaddedWorld<TypeParam> out(37, 23);
    const PF_Err err = simhost::IterateWorld<TypeParam>(
        threads, nullptr, nullptr, nullptr, &StampCoordinates<TypeParam>, &out.world, nullptr);
    ASSERT_EQ(err, PF_Err_NONE);
    for (int y = 0; y < 23; ++y) {
      for (int x = 0; x < 37; ++x) {
        ASSERT_EQ(out.At(x, y).alpha, 1) << threads << " threads at " << x << ", " << y;
        ASSERT_EQ(out.At(x, y).red, x);
        ASSERT_EQ(out.At(x, y).green, y);
      }
    }
  }
}

// One planted failure in a list that ends at the first entry whose err is 0. A list without that
// last entry would be read past its end.
struct FailAt {
  A_long x, y;
  PF_Err err;
};

// Marks the pixel before it looks for a failure, so the failing pixel itself counts as visited and
// the next one in its row stays 0. The list is only read, so threads share it without a lock.
PF_Err FailAtListed(void* refcon, A_long x, A_long y, PF_Pixel8*, PF_Pixel8* out) {
  out->alpha = 1;
  for (const auto* f = static_cast<const FailAt*>(refcon); f->err != 0; ++f) {
    if (f->x == x && f->y == y) {
      return f->err;
    }
  }
  return PF_Err_NONE;
}

TEST(IterateThreads, FirstFailureInRowOrderIsHandedBack) {
  // The later row fails too, so a pool that kept the quickest failure would answer 9 at times.
  const FailAt fails[] = {{30, 40, 9}, {5, 12, 7}, {8, 12, 8}, {0, 0, 0}};
  // Row 12 fails at x = 5 and x = 8, row 40 at x = 30. Row order, then column order, makes 7 the
  // answer, although the list names 9 first.
  for (int threads : {1, 3, 15}) {
    // Repeated because thread timing differs from round to round, and a wrong choice between
    // failures might show in just a few of them.
    for (int round = 0; round < 20; ++round) {
      PaddedWorld<PF_Pixel8> out(40, 50);
      const PF_Err err =
          simhost::IterateWorld<PF_Pixel8>(threads, nullptr, nullptr, const_cast<FailAt*>(fails),
                                           &FailAtListed, &out.world, nullptr);
      ASSERT_EQ(err, 7) << threads << " threads";
      // The failing row stops at its failing pixel; every earlier row is complete.
      EXPECT_EQ(out.At(5, 12).alpha, 1);
      EXPECT_EQ(out.At(6, 12).alpha, 0);
      for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 40; ++x) {
          ASSERT_EQ(out.At(x, y).alpha, 1);
        }
      }
    }
  }
}

TEST(IterateThreads, OneThreadStopsRightAfterTheFailure) {
  const FailAt fails[] = {{2, 3, PF_Err_OUT_OF_MEMORY}, {0, 0, 0}};
  PaddedWorld<PF_Pixel8> out(6, 8);
  ASSERT_EQ(simhost::IterateWorld<PF_Pixel8>(1, nullptr, nullptr, const_cast<FailAt*>(fails),
                                             &FailAtListed, &out.world, nullptr),
            PF_Err_OUT_OF_MEMORY);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Rows 0 to 2 are complete with 18 pixels and row 3 adds x = 0, 1 and 2, so 21 pixels are
      // marked and the 27 after them are untouched.
      EXPECT_EQ(out.At(x, y).alpha, (y < 3 || (y == 3 && x <= 2)) ? 1 : 0) << x << ", " << y;
    }
  }
}

TEST(IterateThreads, ProgressAfterEachRowAndAnInterruptStops) {
  for (int threads : {1, 4}) {
    std::mutex mutex;
    std::vector<A_long> reports;
    const simhost::RowPool::RowDone done = [&](A_long rows_done, A_long row_count) -> PF_Err {
      // The lock lets this run on several threads at once, as they share reports.
      const std::lock_guard<std::mutex> lock(mutex);
      EXPECT_EQ(row_count, 20);
      reports.push_back(rows_done);
      // The answer to the fifth finished row stops the run. With four threads, further reports may
      // still arrive after it.
      return rows_done == 5 ? PF_Interrupt_CANCEL : PF_Err_NONE;
    };
    PaddedWorld<PF_Pixel16> out(9, 20);
    const PF_Err err = simhost::IterateWorld<PF_Pixel16>(
        threads, nullptr, nullptr, nullptr, &StampCoordinates<PF_Pixel16>, &out.world, done);
    EXPECT_EQ(err, PF_Interrupt_CANCEL) << threads << " threads";
    int rows_written = 0;
    for (int y = 0; y < 20; ++y) {
      // Column 8 is the last of nine, so the sum counts rows that were written to their end.
      rows_written += out.At(8, y).alpha;
    }
    // With one thread the stop is exact; with more, rows already claimed still finish.
    EXPECT_GE(rows_written, 5);
    if (threads == 1) {
      EXPECT_EQ(rows_written, 5);
      EXPECT_EQ(reports, (std::vector<A_long>{1, 2, 3, 4, 5}));
    }
  }
}

TEST(IterateThreads, AreaIsClippedAndKeepsTheWorldsCoordinates) {
  PaddedWorld<PF_PixelFloat> out(10, 8);
  // Right and bottom are exclusive, so clipping to the 10 by 8 world leaves columns 7 to 9 and
  // rows 0 to 2.
  const PF_Rect area{7, -2, 14, 3};  // left, top, right, bottom
  ASSERT_EQ(simhost::IterateWorld<PF_PixelFloat>(
                2, nullptr, &area, nullptr, &StampCoordinates<PF_PixelFloat>, &out.world, nullptr),
            PF_Err_NONE);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 7 && y < 3;
      EXPECT_EQ(out.At(x, y).alpha, inside ? 1.0f : 0.0f) << x << ", " << y;
      if (inside) {
        // Coordinates count from the world's corner and not from the area's: the first pixel
        // visited is told 7, 0 rather than 0, 0.
        EXPECT_EQ(out.At(x, y).red, x);
        EXPECT_EQ(out.At(x, y).green, y);
      }
    }
  }
  // Left equals right, so there is no column to visit. An empty area is a success and not an
  // error.
  const PF_Rect empty{4, 4, 4, 6};
  EXPECT_EQ(simhost::IterateWorld<PF_PixelFloat>(
                2, nullptr, &empty, nullptr, &StampCoordinates<PF_PixelFloat>, &out.world, nullptr),
            PF_Err_NONE);
}

// Writes 255 where there is no source pixel. The encoded source values in the test below end at 3
// + 10 * 2 = 23, so the two cannot be confused.
PF_Err CopyRedFromSource(void*, A_long, A_long, PF_Pixel8* in, PF_Pixel8* out) {
  out->red = in != nullptr ? in->red : 255;
  return PF_Err_NONE;
}

TEST(Iterate, SourcePixelAtTheSamePlaceOrNull) {
  PaddedWorld<PF_Pixel8> src(4, 3);
  src.EncodeCoordinates();
  // One column and one row larger than the source, so x = 4 and y = 3 have no source pixel and the
  // routine is handed null there.
  PaddedWorld<PF_Pixel8> out(5, 4);
  ASSERT_EQ(simhost::IterateWorld<PF_Pixel8>(1, &src.world, nullptr, nullptr, &CopyRedFromSource,
                                             &out.world, nullptr),
            PF_Err_NONE);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(out.At(x, y).red, x < 4 && y < 3 ? x + 10 * y : 255) << x << ", " << y;
    }
  }
  // An area that starts inside the source's columns and ends past them.
  PaddedWorld<PF_Pixel8> part(5, 4);
  // Columns 2 to 4 of rows 1 and 2. The source has to be entered at the area's corner too: (2, 1)
  // reads 12, (4, 1) lies past the source's four columns and gets 255, and (1, 1) is outside the
  // area and stays 0.
  const PF_Rect area{2, 1, 5, 3};
  ASSERT_EQ(simhost::IterateWorld<PF_Pixel8>(1, &src.world, &area, nullptr, &CopyRedFromSource,
                                             &part.world, nullptr),
            PF_Err_NONE);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      const bool inside = x >= 2 && y >= 1 && y < 3;
      EXPECT_EQ(part.At(x, y).red, !inside ? 0 : x < 4 ? x + 10 * y : 255) << x << ", " << y;
    }
  }
  PaddedWorld<PF_Pixel8> alone(2, 2);
  ASSERT_EQ(simhost::IterateWorld<PF_Pixel8>(1, nullptr, nullptr, nullptr, &CopyRedFromSource,
                                             &alone.world, nullptr),
            PF_Err_NONE);
  EXPECT_EQ(alone.At(1, 1).red, 255);
}

// Each call leaves out one thing, first the world and then the routine, with the other one valid,
// so neither refusal can hide behind the other.
TEST(Iterate, MissingWorldOrRoutineIsABadParameter) {
  PaddedWorld<PF_Pixel8> out(2, 2);
  EXPECT_EQ(simhost::IterateWorld<PF_Pixel8>(1, nullptr, nullptr, nullptr, &CopyRedFromSource,
                                             nullptr, nullptr),
            PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(
      simhost::IterateWorld<PF_Pixel8>(1, nullptr, nullptr, nullptr, nullptr, &out.world, nullptr),
      PF_Err_BAD_CALLBACK_PARAM);
}

}  // namespace
