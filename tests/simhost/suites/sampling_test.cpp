/*
 * Tests the sampling suites as an effect uses them: acquired by name inside a render call, sampled
 * through their entries, then released. WithSuite keeps that order and checks that nothing stays
 * acquired, while Entry turns an index into the nearest, subpixel or area function so one test
 * body serves three depths. Source pixels are computed from x and y, which lets a sampled value
 * tell where it was read. Several tests run with instruments attached and detached, because the
 * host goes different ways then while results and refusals have to agree.
 */
#include "simhost/suites/sampling.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hostapi/pf_entry.h"
#include "hostapi/visit_pixel_format.h"
#include "simhost/instruments/instrumented_host.h"
#include "simhost/pixels/sample_kernels.h"

namespace {

using simhost::Call;
using Host = simhost::InstrumentedHost;
using simhost::World;

// Converts to 16.16 fixed point: 2.75 becomes 180224. The cast cuts towards zero, which loses
// nothing for the halves, quarters and eighths used in these tests.
PF_Fixed Fix(double v) {
  return static_cast<PF_Fixed>(v * 65536.0);
}

// Red is x + 10 * y, so it names one pixel as long as the world is at most ten wide: (1, 2) gives
// 21. Alpha is 50 throughout, which tells the black pixel at (0, 0) from the transparent black
// that a sample outside the world gives.
template <typename Pixel>
World CoordinateWorld(A_long width, A_long height) {
  World world(width, height, simhost::PixelFormatOf<Pixel>::value);
  world.ForEach<Pixel>([](A_long x, A_long y, Pixel& p) {
    p.alpha = 50;
    p.red = static_cast<decltype(p.red)>(x + 10 * y);
    p.green = static_cast<decltype(p.green)>(x);
    p.blue = static_cast<decltype(p.blue)>(y);
  });
  return world;
}

// The depth's suite and its entries, nearest, subpixel and area.
template <typename Pixel>
using SuiteOf = typename DepthFacts<Pixel>::SamplingSuite;
// DepthFacts supplies pointers to members of the suite's struct, so suite.* picks the function
// under whatever name it has at this depth. An index other than 0 or 1 gives the area entry.
template <typename Pixel>
typename DepthFacts<Pixel>::SampleFunc Entry(const SuiteOf<Pixel>& suite, int i) {
  using Facts = DepthFacts<Pixel>;
  return suite.*(i == 0   ? Facts::kNearestSample
                 : i == 1 ? Facts::kSubpixelSample
                          : Facts::kAreaSample);
}

// Runs body inside a render call with the depth's sampling suite acquired and given back.
template <typename Pixel, typename Body>
void WithSuite(Host& host, Body&& body) {
  auto call = host.NewCall(PF_Cmd_RENDER);
  const PF_Err err = host.Run(*call, [&](Call& c) -> PF_Err {
    const void* table = nullptr;
    SPBasicSuite* basic = c.in_data.pica_basicP;
    if (basic->AcquireSuite(DepthFacts<Pixel>::kSamplingSuiteName, kPFSamplingSuiteVersion1,
                            &table) != 0) {
      // ADD_FAILURE and not an ASSERT, because an ASSERT returns without a value and this lambda
      // has to return an error.
      ADD_FAILURE() << "no " << DepthFacts<Pixel>::kSamplingSuiteName;
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    // An ASSERT that fails in body leaves body alone, so the suite is still released below.
    body(c, *static_cast<const SuiteOf<Pixel>*>(table));
    // The result of the release becomes the result of the call, so a refused release fails the
    // check on err.
    return basic->ReleaseSuite(DepthFacts<Pixel>::kSamplingSuiteName, kPFSamplingSuiteVersion1);
  });
  EXPECT_EQ(err, PF_Err_NONE);
  EXPECT_TRUE(host.ledger().Balanced()) << host.ledger().Report();
}

template <typename Pixel>
class SamplingSuites : public ::testing::Test {};
using Depths = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(SamplingSuites, Depths);

TYPED_TEST(SamplingSuites, EntriesAreNearestSubpixelAreaInThatOrder) {
  Host host;
  // green = 10 x^2: curved, so the three kinds of sample differ.
  World src(6, 5, simhost::PixelFormatOf<TypeParam>::value);
  // The last column is 5, so green ends at 250 and still fits an 8-bit channel.
  src.ForEach<TypeParam>([](A_long x, A_long y, TypeParam& p) {
    p.alpha = 50;
    p.green = static_cast<decltype(p.green)>(10 * x * x);
    p.blue = static_cast<decltype(p.blue)>(y);
  });
  WithSuite<TypeParam>(host, [&](Call& c, const auto& suite) {
    PF_SampPB block{};
    block.src = src.def();
    // A radius of 1.5 makes the box three columns wide. The vertical radius of 0.5 keeps it to one
    // row, so blue comes out as exactly 3.
    block.x_radius = Fix(1.5);
    block.y_radius = Fix(0.5);
    // At (2.75, 3): nearest is column 3 (90); the blend 0.25 * 40 + 0.75 * 90 = 77.5; the box
    // [1.25, 4.25] weighs columns 1 to 4 by 0.25, 1, 1, 0.75 over 3: 84.1667.
    const bool is_float = std::is_same_v<TypeParam, PF_PixelFloat>;
    // The box adds 0.25 * 10 + 40 + 90 + 0.75 * 160 = 252.5, divided by its width of 3. Integer
    // depths round: 77.5 goes up to 78 and 84.1667 down to 84.
    const double want_green[3] = {90, is_float ? 77.5 : 78, is_float ? 252.5 / 3 : 84};
    for (int entry = 0; entry < 3; ++entry) {
      TypeParam out{};
      ASSERT_EQ(Entry<TypeParam>(suite, entry)(c.effect_ref(), Fix(2.75), Fix(3), &block, &out),
                PF_Err_NONE);
      EXPECT_FLOAT_EQ(static_cast<float>(out.green), static_cast<float>(want_green[entry]))
          << "entry " << entry;
      EXPECT_EQ(out.blue, 3);
      EXPECT_EQ(out.alpha, 50);
    }
    // Outside the world: transparent black from every entry.
    for (int entry = 0; entry < 3; ++entry) {
      TypeParam out{};
      // Starts from values other than zero, so an entry that reports success without writing its
      // output fails the checks.
      out.alpha = out.green = 1;
      ASSERT_EQ(Entry<TypeParam>(suite, entry)(c.effect_ref(), Fix(-5), Fix(2), &block, &out),
                PF_Err_NONE);
      EXPECT_EQ(out.alpha, 0);
      EXPECT_EQ(out.green, 0);
    }
  });
}

TYPED_TEST(SamplingSuites, BadBlocksAndWorldsOfAnotherDepthAreRefused) {
  // With no instrument watching a sample skips the host's bookkeeping, not its checks.
  for (bool watched : {true, false}) {
    Host host;
    if (!watched) {
      host.Detach();
    }
    World src = CoordinateWorld<TypeParam>(4, 4);
    // Float for the 8-bit suite and 8-bit for the other two, so the depth differs from the suite's
    // in each instantiation.
    World other(
        4, 4,
        std::is_same_v<TypeParam, PF_Pixel8> ? PF_PixelFormat_ARGB128 : PF_PixelFormat_ARGB32);
    WithSuite<TypeParam>(host, [&](Call& c, const auto& suite) {
      TypeParam out{};
      for (int entry = 0; entry < 3; ++entry) {
        PF_SampPB block{};
        const auto sample = Entry<TypeParam>(suite, entry);
        // The five calls break one thing at a time: no block, a block without a world, a world of
        // another depth, no output, no effect reference. The block is filled in along the way, so
        // their order matters.
        EXPECT_EQ(sample(c.effect_ref(), 0, 0, nullptr, &out), PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(sample(c.effect_ref(), 0, 0, &block, &out), PF_Err_BAD_CALLBACK_PARAM);
        block.src = other.def();
        EXPECT_EQ(sample(c.effect_ref(), 0, 0, &block, &out), PF_Err_BAD_CALLBACK_PARAM);
        block.src = src.def();
        EXPECT_EQ(sample(c.effect_ref(), 0, 0, &block, nullptr), PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(sample(nullptr, 0, 0, &block, &out), PF_Err_BAD_CALLBACK_PARAM);
      }
    });
  }
}

// The entry decides the usual case (a world of this host at the suite's depth, nobody watching)
// by a road of its own; a record the host did not make, or instruments watching, take the
// checked one. Every road gives the plain kernels' bits, on a centre, displaced, across an edge
// and outside.
TYPED_TEST(SamplingSuites, EveryRoadThroughTheEntryGivesThePlainSample) {
  struct Position {
    double x, y, x_radius, y_radius;
  };
  // In this 6 by 5 world: a pixel centre, a point between four pixels, a wide and flat box, a
  // point over the left edge, one over the bottom right corner, and one outside at x = 7.
  const Position positions[] = {{2, 3, 0.5, 0.5},          {2.75, 3.25, 0.5, 0.5},
                                {1.375, 0.625, 1.5, 0.25}, {-0.5, 1.25, 0.5, 0.5},
                                {5.5, 4.75, 1, 1},         {7, 1, 0.5, 0.5}};
  for (bool watched : {false, true}) {
    Host host;
    if (!watched) {
      host.Detach();
    }
    World src = CoordinateWorld<TypeParam>(6, 5);
    // The same pixels under a record without the host's mark, as an effect might build one.
    PF_EffectWorld foreign = *src.def();
    foreign.reserved_long3 = 0;
    WithSuite<TypeParam>(host, [&](Call& c, const auto& suite) {
      for (const PF_EffectWorld* record : {static_cast<const PF_EffectWorld*>(src.def()),
                                           static_cast<const PF_EffectWorld*>(&foreign)}) {
        for (const Position& p : positions) {
          PF_SampPB block{};
          block.src = const_cast<PF_EffectWorld*>(record);
          block.x_radius = Fix(p.x_radius);
          block.y_radius = Fix(p.y_radius);
          const PF_Fixed x = Fix(p.x), y = Fix(p.y);
          // Computed from src for both records: foreign is a copy of the record and not of the
          // pixels, so it points at the same data and has to give the same samples.
          const TypeParam want[3] = {simhost::SampleNearest<TypeParam>(*src.def(), x, y),
                                     simhost::SampleSubpixelPlain<TypeParam>(*src.def(), x, y),
                                     simhost::SampleAreaPlain<TypeParam>(
                                         *src.def(), x, y, block.x_radius, block.y_radius)};
          for (int entry = 0; entry < 3; ++entry) {
            TypeParam out{};
            ASSERT_EQ(Entry<TypeParam>(suite, entry)(c.effect_ref(), x, y, &block, &out),
                      PF_Err_NONE);
            // Compares bytes, which is stricter than comparing values: a float that is off in its
            // last bit fails, and so does -0 in place of 0.
            EXPECT_EQ(std::memcmp(&out, &want[entry], sizeof out), 0)
                << "entry " << entry << " at " << p.x << ", " << p.y << (watched ? ", watched" : "")
                << (record == &foreign ? ", foreign record" : "");
          }
        }
      }
    });
  }
}

// The entry remembers the call it found last; once that call has ended its reference is
// refused, however recently it was sampled through.
TEST(SamplingSuites, AReferenceIsRefusedOnceItsCallHasEnded) {
  Host host;
  host.Detach();
  World src = CoordinateWorld<PF_Pixel8>(4, 4);
  // The block and its world live outside the call, so they are still valid for the late sample and
  // the stale reference is the one thing wrong with it.
  PF_SampPB block{};
  block.src = src.def();
  PF_ProgPtr ended = nullptr;
  PF_Sample8Func sample = nullptr;
  WithSuite<PF_Pixel8>(host, [&](Call& c, const PF_Sampling8Suite1& suite) {
    PF_Pixel8 out{};
    EXPECT_EQ(suite.subpixel_sample(c.effect_ref(), Fix(1), Fix(2), &block, &out), PF_Err_NONE);
    EXPECT_EQ(out.red, 21);
    ended = c.effect_ref();
    sample = suite.subpixel_sample;
  });
  // The 7s show that a refused sample leaves the output as it was; a sample at (1, 2) that went
  // through would write 21 into red.
  PF_Pixel8 out{7, 7, 7, 7};
  EXPECT_EQ(sample(ended, Fix(1), Fix(2), &block, &out), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(out.red, 7);
}

TEST(SamplingSuites, KthCallFailsAlsoWithoutTheLog) {
  for (bool log : {true, false}) {
    Host host;
    if (!log) {
      // Takes off the log alone. The faults stay attached and have to find the third call by their
      // own count.
      host.observers().Detach(host.log());
    }
    World src = CoordinateWorld<PF_Pixel8>(4, 4);
    host.faults().FailCall("area_sample", 3, PF_Err_INTERNAL_STRUCT_DAMAGED);
    WithSuite<PF_Pixel8>(host, [&](Call& c, const PF_Sampling8Suite1& suite) {
      PF_SampPB block{};
      block.src = src.def();
      // 32768 is 0.5 in 16.16, so the box covers exactly one pixel and the area sample at (1, 2)
      // gives that pixel's red, 1 + 10 * 2 = 21.
      block.x_radius = block.y_radius = 32768;
      for (int k = 1; k <= 5; ++k) {
        PF_Pixel8 out{7, 7, 7, 7};
        const PF_Err err = suite.area_sample(c.effect_ref(), Fix(1), Fix(2), &block, &out);
        if (k == 3) {
          EXPECT_EQ(err, PF_Err_INTERNAL_STRUCT_DAMAGED);
          EXPECT_EQ(out.red, 7) << "a failed sample does no work";
        } else {
          EXPECT_EQ(err, PF_Err_NONE) << "call " << k;
          EXPECT_EQ(out.red, 21);
        }
        // The subpixel entry is a service of its own and never fails here.
        EXPECT_EQ(suite.subpixel_sample(c.effect_ref(), Fix(1), Fix(2), &block, &out), PF_Err_NONE);
      }
    });
    // The failed third call is logged like the others, hence 5 and not 4.
    EXPECT_EQ(host.log().Count("area_sample"), log ? 5u : 0u);
  }
}

TEST(SamplingSuites, LoggedWithTheirPositionAndRadii) {
  Host host;
  World src = CoordinateWorld<PF_Pixel16>(4, 4);
  WithSuite<PF_Pixel16>(host, [&](Call& c, const PF_Sampling16Suite1& suite) {
    PF_SampPB block{};
    block.src = src.def();
    // Two different radii, so a log that swapped them would be noticed.
    block.x_radius = 40000;
    block.y_radius = 50000;
    PF_Pixel16 out{};
    suite.area_sample16(c.effect_ref(), 65536, 131072, &block, &out);
    suite.subpixel_sample16(c.effect_ref(), 3, 4, &block, &out);
  });
  const auto area = host.log().Of("area_sample16");
  ASSERT_EQ(area.size(), 1u);
  EXPECT_EQ(area[0].ints, (std::vector<int64_t>{65536, 131072, 40000, 50000}));
  const auto subpixel = host.log().Of("subpixel_sample16");
  ASSERT_EQ(subpixel.size(), 1u);
  // The block carries radii here as well, but a subpixel sample is logged with its position alone.
  EXPECT_EQ(subpixel[0].ints, (std::vector<int64_t>{3, 4}));
}

}  // namespace
