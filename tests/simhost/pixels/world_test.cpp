// The host's worlds: padded rows at every depth, the flags and the format a record carries, and
// padding that tells a write past the row's end, also in a buffer used again.
#include "simhost/pixels/world.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct DepthCase {
  PF_PixelFormat format;
  std::size_t pixel_size;
  A_long flags;
};

const DepthCase kDepths[] = {
    {PF_PixelFormat_ARGB32, 4, PF_WorldFlag_WRITEABLE},
    {PF_PixelFormat_ARGB64, 8, PF_WorldFlag_WRITEABLE | PF_WorldFlag_DEEP},
    {PF_PixelFormat_ARGB128, 16, PF_WorldFlag_WRITEABLE},
};

TEST(WorldTest, RowsArePaddedPastTheWidthAtEveryDepth) {
  for (const DepthCase& c : kDepths) {
    for (const A_long width : {0, 1, 5, 64}) {
      simhost::World world(width, 3, c.format);
      const PF_EffectWorld& def = *world.def();
      EXPECT_GT(static_cast<std::size_t>(def.rowbytes), width * c.pixel_size) << c.format;
      EXPECT_EQ(def.rowbytes % c.pixel_size, 0u) << c.format;
      EXPECT_EQ(def.width, width);
      EXPECT_EQ(def.height, 3);
      EXPECT_EQ(def.world_flags, c.flags) << c.format;
      EXPECT_NE(def.data, nullptr);
      EXPECT_EQ(simhost::World::FormatOf(def), c.format);
      EXPECT_TRUE(world.PaddingIntact());
    }
  }
}

TEST(WorldTest, PixelsSitAtRowbytesPitch) {
  simhost::World world(3, 2, PF_PixelFormat_ARGB64);
  world.ForEach<PF_Pixel16>(
      [](A_long x, A_long y, PF_Pixel16& p) { p.red = static_cast<A_u_short>(x + 10 * y); });
  const auto* bytes = reinterpret_cast<const unsigned char*>(world.def()->data);
  const auto* second_row = reinterpret_cast<const PF_Pixel16*>(bytes + world.rowbytes());
  EXPECT_EQ(second_row[0].red, 10);
  EXPECT_EQ(second_row[2].red, 12);
  EXPECT_TRUE(world.PaddingIntact());
}

TEST(WorldTest, AWritePastTheRowShowsInThePadding) {
  for (const DepthCase& c : kDepths) {
    simhost::World world(4, 3, c.format);
    auto* bytes = reinterpret_cast<unsigned char*>(world.def()->data);
    // Pixel 4 of row 1, as code that takes rowbytes for width x pixel size would miss it.
    bytes[static_cast<std::size_t>(world.rowbytes()) + 4 * c.pixel_size] = 0;
    EXPECT_FALSE(world.PaddingIntact()) << c.format;
  }
}

TEST(WorldTest, OriginsAndUnclearedContents) {
  simhost::World world(2, 2, PF_PixelFormat_ARGB32, false);
  world.SetOrigin(-3, 7);
  EXPECT_EQ(world.def()->origin_x, -3);
  EXPECT_EQ(world.def()->origin_y, 7);
  EXPECT_EQ(world.At<PF_Pixel8>(1, 1).alpha, simhost::World::kUnclearedByte);
  EXPECT_EQ(simhost::World(2, 2, PF_PixelFormat_ARGB32).At<PF_Pixel8>(1, 1).alpha, 0);
}

// A world's bytes come back to the host when it is freed and go to the next world of that size;
// what the previous one held must never show through, at any size, small or filled on the
// host's threads.
TEST(WorldTest, AReusedBufferIsFilledAfreshAndKeepsItsPadding) {
  for (const A_long width : {5, 1500}) {
    for (const bool clear : {true, false}) {
      const void* reused = nullptr;
      {
        simhost::World dirty(width, 900, PF_PixelFormat_ARGB32, !clear);
        auto* bytes = reinterpret_cast<unsigned char*>(dirty.def()->data);
        std::fill(bytes, bytes + dirty.rowbytes() * 900, static_cast<unsigned char>(0x3C));
        reused = dirty.def()->data;
      }
      simhost::World world(width, 900, PF_PixelFormat_ARGB32, clear);
      EXPECT_EQ(world.def()->data, reused) << width;
      const A_u_char expected = clear ? 0 : simhost::World::kUnclearedByte;
      bool filled = true;
      world.ForEach<PF_Pixel8>([&](A_long, A_long, const PF_Pixel8& p) {
        filled = filled && p.alpha == expected && p.red == expected && p.green == expected &&
                 p.blue == expected;
      });
      EXPECT_TRUE(filled) << width << " " << clear;
      EXPECT_TRUE(world.PaddingIntact()) << width << " " << clear;
    }
  }
}

// A world made as found keeps the bytes its buffer held, its padding marked all the same.
TEST(WorldTest, AWorldMadeAsFoundKeepsItsBuffersBytesAndMarksItsPadding) {
  const void* reused = nullptr;
  {
    simhost::World dirty(7, 5, PF_PixelFormat_ARGB64);
    dirty.At<PF_Pixel16>(3, 2).green = 1234;
    reused = dirty.def()->data;
  }
  const simhost::World world(7, 5, PF_PixelFormat_ARGB64, simhost::World::Start::kAsFound);
  ASSERT_EQ(world.def()->data, reused);
  EXPECT_EQ(world.At<PF_Pixel16>(3, 2).green, 1234);
  EXPECT_TRUE(world.PaddingIntact());
}

TEST(WorldTest, ACloneOwnsItsOwnPixels) {
  simhost::World world(2, 2, PF_PixelFormat_ARGB128);
  world.At<PF_PixelFloat>(1, 0).green = 0.25f;
  simhost::World copy = world.Clone();
  world.At<PF_PixelFloat>(1, 0).green = 1.0f;
  EXPECT_EQ(copy.At<PF_PixelFloat>(1, 0).green, 0.25f);
  EXPECT_NE(copy.def()->data, world.def()->data);
  EXPECT_EQ(simhost::World::FormatOf(*copy.def()), PF_PixelFormat_ARGB128);
}

TEST(WorldTest, RecordsTheHostDidNotMakeHaveNoFormat) {
  PF_EffectWorld foreign{};
  foreign.width = 2;
  foreign.height = 2;
  EXPECT_EQ(simhost::World::FormatOf(foreign), PF_PixelFormat_INVALID);
  EXPECT_THROW(simhost::World(2, 2, PF_PixelFormat_INVALID), std::invalid_argument);
  EXPECT_THROW(simhost::World(-1, 2, PF_PixelFormat_ARGB32), std::invalid_argument);
}

}  // namespace
