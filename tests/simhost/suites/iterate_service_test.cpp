/*
 * Drives the host's pixel iterators the way an effect reaches them: through the utils table for 8
 * and 16 bits, and through an acquired suite for float. RunIterator opens a render call, stores it
 * in the Stamp that travels as refcon, and StampPixel leaves coordinates and visit counts that the
 * tests read back from the world. The host's instruments supply the remaining evidence: the ledger
 * shows whether acquisitions were given back, the log shows progress reports and results, and
 * planted faults make a chosen call fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "hostapi/pf_entry.h"
#include "simhost/core/current_call.h"
#include "simhost/instruments/instrumented_host.h"
#include "simhost/suites/iterate.h"

namespace {

using simhost::Call;
using Host = simhost::InstrumentedHost;
using simhost::World;

// Shared by the threads of one iteration. expected_call is written before the iterator starts and
// just read from then on, while foreign_calls is atomic because several threads may raise it at
// once.
struct Stamp {
  Call* expected_call = nullptr;
  std::atomic<int> foreign_calls{0};
};

// Writes the coordinates and counts visits; notes a routine that runs without its call current.
template <typename Pixel>
PF_Err StampPixel(void* refcon, A_long x, A_long y, Pixel*, Pixel* out) {
  auto& stamp = *static_cast<Stamp*>(refcon);
  if (simhost::CurrentCall() != stamp.expected_call) {
    stamp.foreign_calls.fetch_add(1);
  }
  // Adding to alpha instead of setting it makes a second visit show as 2. This relies on a world
  // that starts out at zero.
  out->alpha = static_cast<decltype(out->alpha)>(out->alpha + 1);
  out->red = static_cast<decltype(out->red)>(x);
  out->green = static_cast<decltype(out->green)>(y);
  return PF_Err_NONE;
}

// Runs the depth's iterator of the host over world inside a render call.
template <typename Pixel>
PF_Err RunIterator(Host& host, World& world, Stamp& stamp, A_long progress_final) {
  auto call = host.NewCall(PF_Cmd_RENDER);
  // Has to be set before the run, since StampPixel compares against it from the first pixel on.
  stamp.expected_call = call.get();
  return host.Run(*call, [&](Call& c) -> PF_Err {
    PF_InData* in = &c.in_data;
    if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
      return in->utils->iterate(in, 0, progress_final, nullptr, nullptr, &stamp, &StampPixel<Pixel>,
                                world.def());
    } else if constexpr (std::is_same_v<Pixel, PF_Pixel16>) {
      return in->utils->iterate16(in, 0, progress_final, nullptr, nullptr, &stamp,
                                  &StampPixel<Pixel>, world.def());
    } else {
      // The float iterator comes from a suite, so it is acquired by name and version. The error of
      // iterate is kept until after the release, so a failed iteration gives the suite back as
      // well and the ledger stays balanced.
      const void* suite = nullptr;
      if (in->pica_basicP->AcquireSuite(kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1,
                                        &suite) != 0) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      const PF_Err err = static_cast<const PF_iterateFloatSuite1*>(suite)->iterate(
          in, 0, progress_final, nullptr, nullptr, &stamp, &StampPixel<Pixel>, world.def());
      in->pica_basicP->ReleaseSuite(kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1);
      return err;
    }
  });
}

template <typename Pixel>
class IterateServiceThreads : public ::testing::Test {};
using Depths = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(IterateServiceThreads, Depths);

TYPED_TEST(IterateServiceThreads, SamePixelsOnOneThreadAndOnMany) {
  std::vector<World> results;
  for (int threads : {1, 6}) {
    Host host;
    host.settings().iterator_threads = threads;
    World world(19, 13, simhost::PixelFormatOf<TypeParam>::value);
    Stamp stamp;
    ASSERT_EQ(RunIterator<TypeParam>(host, world, stamp, 13), PF_Err_NONE);
    EXPECT_EQ(stamp.foreign_calls.load(), 0) << "the routine ran outside its call";
    EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
    // One progress report per row, each for one more finished row, up to progress_final.
    std::vector<int64_t> reported;
    for (const auto& entry : host.log().Of("progress")) {
      EXPECT_EQ(entry.ints.at(1), 13);
      reported.push_back(entry.ints.at(0));
    }
    // Six threads may log their reports in any order, so they are sorted before the comparison. A
    // row count that is missing or reported twice still shows.
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    results.push_back(std::move(world));
  }
  for (A_long y = 0; y < 13; ++y) {
    for (A_long x = 0; x < 19; ++x) {
      const TypeParam& one = results[0].At<TypeParam>(x, y);
      const TypeParam& many = results[1].At<TypeParam>(x, y);
      ASSERT_EQ(one.alpha, 1) << x << ", " << y;
      ASSERT_EQ(one.red, x);
      ASSERT_EQ(one.green, y);
      ASSERT_EQ(many.alpha, one.alpha);
      ASSERT_EQ(many.red, one.red);
      ASSERT_EQ(many.green, one.green);
    }
  }
  EXPECT_TRUE(results[1].PaddingIntact());
}

TEST(IterateServiceThreads, InterruptedThroughProgress) {
  for (int threads : {1, 4}) {
    Host host;
    host.settings().iterator_threads = threads;
    // The third progress report answers with a cancel, which the iterator has to hand back as its
    // own result.
    host.faults().FailCall("progress", 3, PF_Interrupt_CANCEL);
    World world(8, 30, PF_PixelFormat_ARGB32);
    Stamp stamp;
    EXPECT_EQ(RunIterator<PF_Pixel8>(host, world, stamp, 100), PF_Interrupt_CANCEL);
    int rows = 0;
    for (A_long y = 0; y < 30; ++y) {
      // Column 7 is the last one of a row, so its alpha is 1 once the row is finished and the sum
      // counts complete rows.
      rows += world.At<PF_Pixel8>(7, y).alpha;
    }
    EXPECT_GE(rows, 3);
    if (threads == 1) {
      EXPECT_EQ(rows, 3);
      // Progress climbs from the base towards the final value in row steps.
      const auto progress = host.log().Of("progress");
      ASSERT_EQ(progress.size(), 3u);
      // Integer steps of 100 over 30 rows: 100 * 1 / 30 = 3, then 100 * 2 / 30 = 6.
      EXPECT_EQ(progress[0].ints, (std::vector<int64_t>{3, 100}));
      EXPECT_EQ(progress[1].ints, (std::vector<int64_t>{6, 100}));
      EXPECT_EQ(progress[2].result, PF_Interrupt_CANCEL);
    }
    EXPECT_EQ(host.log().Of("iterate").back().result, PF_Interrupt_CANCEL);
  }
}

TEST(IterateService, FailedIteratorCallTouchesNothing) {
  Host host;
  host.faults().FailCall("iterate16", 1, PF_Err_OUT_OF_MEMORY);
  World world(4, 3, PF_PixelFormat_ARGB64);
  Stamp stamp;
  EXPECT_EQ(RunIterator<PF_Pixel16>(host, world, stamp, 3), PF_Err_OUT_OF_MEMORY);
  // The world starts cleared, so alpha 0 here and no progress report show that the planted failure
  // came before any work.
  EXPECT_EQ(world.At<PF_Pixel16>(0, 0).alpha, 0);
  EXPECT_EQ(host.log().Count("progress"), 0u);
}

TEST(IterateService, WorldOfAnotherDepthIsRefused) {
  Host host;
  World world(4, 3, PF_PixelFormat_ARGB32);
  Stamp stamp;
  auto call = host.NewCall(PF_Cmd_RENDER);
  const PF_Err err = host.Run(*call, [&](Call& c) -> PF_Err {
    return c.in_data.utils->iterate16(&c.in_data, 0, 3, nullptr, nullptr, &stamp,
                                      &StampPixel<PF_Pixel16>, world.def());
  });
  // The 16-bit routine would take 8 bytes a pixel from rows that hold 4, so the refusal has to
  // come before the first pixel is visited.
  EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(world.At<PF_Pixel8>(0, 0).alpha, 0);
}

}  // namespace
