// The host's fill and copy over worlds of every depth: null colour and null rectangle, clipping,
// the 8-bit colour at the world's depth, and copies whose pixels name where they came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "simhost/instruments/instrumented_host.h"

namespace {

// Red joins both coordinates and is unique in worlds up to ten pixels wide. Larger worlds are
// checked through green and blue, which hold x and y by themselves.
template <typename Pixel>
void EncodeCoordinates(simhost::World& world) {
  world.ForEach<Pixel>([](A_long x, A_long y, Pixel& p) {
    p.alpha = 1;
    p.red = static_cast<decltype(p.red)>(x + 10 * y);
    p.green = static_cast<decltype(p.green)>(x);
    p.blue = static_cast<decltype(p.blue)>(y);
  });
}

// Widened to double, so the same comparison works for integer and float channels.
template <typename Pixel>
double Red(const simhost::World& world, A_long x, A_long y) {
  return static_cast<double>(world.At<Pixel>(x, y).red);
}

// Runs body on the in_data of a command of host.
template <typename Body>
void InCall(simhost::InstrumentedHost& host, Body&& body) {
  // The in_data and its effect_ref belong to this call, so fills and copies have to happen inside
  // body. What they return is checked there too, since the call itself reports no error.
  auto call = host.NewCall(PF_Cmd_RENDER);
  host.Run(*call, [&](simhost::Call& c) {
    body(c.in_data);
    return PF_Err_NONE;
  });
}

TEST(FillTest, NullColourAndRectClearTheWholeWorldAtEveryDepth) {
  simhost::InstrumentedHost host;
  // The last argument leaves the worlds uncleared, so the zeros found below can come from nothing
  // but the fill.
  simhost::World w8(3, 2, PF_PixelFormat_ARGB32, false);
  simhost::World w16(3, 2, PF_PixelFormat_ARGB64, false);
  simhost::World wf(3, 2, PF_PixelFormat_ARGB128, false);
  InCall(host, [&](PF_InData& in) {
    for (simhost::World* w : {&w8, &w16, &wf}) {
      EXPECT_EQ(in.utils->fill(in.effect_ref, nullptr, nullptr, w->def()), PF_Err_NONE);
    }
  });
  for (A_long y = 0; y < 2; ++y) {
    for (A_long x = 0; x < 3; ++x) {
      const PF_Pixel8& p8 = w8.At<PF_Pixel8>(x, y);
      const PF_Pixel16& p16 = w16.At<PF_Pixel16>(x, y);
      const PF_PixelFloat& pf = wf.At<PF_PixelFloat>(x, y);
      // Integer channels are unsigned and cannot cancel out, so a sum of zero means four zeros.
      EXPECT_EQ(p8.alpha + p8.red + p8.green + p8.blue, 0);
      EXPECT_EQ(p16.alpha + p16.red + p16.green + p16.blue, 0);
      EXPECT_EQ(pf.alpha + pf.red + pf.green + pf.blue, 0.0f);
    }
  }
  EXPECT_TRUE(w8.PaddingIntact() && w16.PaddingIntact() && wf.PaddingIntact());
  const auto fills = host.log().Of("fill");
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].text, "whole");
  // A null rectangle is logged as the word whole with four zeros, and not as the world's bounds of
  // 3 by 2.
  EXPECT_EQ(fills[0].ints, (std::vector<int64_t>{0, 0, 0, 0}));
}

TEST(FillTest, AColourGoesToTheWorldsDepthInsideTheClippedRect) {
  simhost::InstrumentedHost host;
  simhost::World w8(4, 3, PF_PixelFormat_ARGB32);
  simhost::World w16(4, 3, PF_PixelFormat_ARGB64);
  simhost::World wf(4, 3, PF_PixelFormat_ARGB128);
  const PF_Pixel8 color{255, 0, 128, 51};
  // Clipping to the 4 by 3 world leaves columns 2 and 3 of rows 1 and 2. The pixels checked at (1,
  // 2) and (3, 0) touch that rectangle from the left and from above.
  const PF_Rect rect{2, 1, 9, 9};
  InCall(host, [&](PF_InData& in) {
    for (simhost::World* w : {&w8, &w16, &wf}) {
      EXPECT_EQ(in.utils->fill(in.effect_ref, &color, &rect, w->def()), PF_Err_NONE);
    }
  });
  EXPECT_EQ(w8.At<PF_Pixel8>(3, 2).green, 128);
  // Full 8-bit alpha becomes 32768, the top of the 16-bit range used here, and not 65535.
  EXPECT_EQ(w16.At<PF_Pixel16>(3, 2).alpha, 32768);
  EXPECT_EQ(w16.At<PF_Pixel16>(3, 2).green, 16448);  // 128 x 32768 / 255, rounded
  EXPECT_EQ(w16.At<PF_Pixel16>(3, 2).blue, 6554);    // 51 x 32768 / 255, rounded
  // 51 / 255 is 0.2, which binary floats cannot hold exactly, hence the tolerant comparison. Alpha
  // is 255 / 255 and has to be exactly 1.
  EXPECT_FLOAT_EQ(wf.At<PF_PixelFloat>(2, 1).blue, 0.2f);
  EXPECT_EQ(wf.At<PF_PixelFloat>(2, 1).alpha, 1.0f);
  // Outside the rectangle nothing changes.
  EXPECT_EQ(w8.At<PF_Pixel8>(1, 2).alpha, 0);
  EXPECT_EQ(w16.At<PF_Pixel16>(3, 0).alpha, 0);
  EXPECT_TRUE(w8.PaddingIntact() && w16.PaddingIntact() && wf.PaddingIntact());
}

// A fill of several megabytes goes in bands of rows on the host's threads, a colour of equal
// bytes (black) as one of unequal ones: every pixel of the rectangle takes it, nothing else does.
TEST(FillTest, ALargeFillCoversItsRectAndNothingElse) {
  simhost::InstrumentedHost host;
  const PF_Pixel8 color{255, 0, 128, 51};
  struct Case {
    PF_PixelFormat format;
    const PF_Pixel8* color;
  };
  const Case cases[] = {{PF_PixelFormat_ARGB32, &color},
                        {PF_PixelFormat_ARGB32, nullptr},
                        {PF_PixelFormat_ARGB128, &color},
                        {PF_PixelFormat_ARGB128, nullptr}};
  for (const Case& c : cases) {
    // Both sizes reach several megabytes: 1400 * 900 * 4 is about 5 million bytes and 700 * 900 *
    // 16 about 10 million.
    const A_long width = c.format == PF_PixelFormat_ARGB32 ? 1400 : 700;
    simhost::World world(width, 900, c.format, false);
    // Set in from each side, by 3 columns on the left, 1 on the right, 2 rows at the top and 3 at
    // the bottom, so running over an edge would hit pixels that have to keep the uncleared byte.
    const PF_Rect rect{3, 2, width - 1, 897};
    InCall(host, [&](PF_InData& in) {
      EXPECT_EQ(in.utils->fill(in.effect_ref, c.color, &rect, world.def()), PF_Err_NONE);
    });
    const std::size_t pixel_size = simhost::World::PixelSize(c.format);
    // Holds the largest pixel, four floats. The expected bytes come from filling a world of one
    // pixel, so the large fill is compared with a small one and the colour conversion is not
    // repeated here.
    unsigned char want[16];
    simhost::World one(1, 1, c.format, false);
    InCall(host,
           [&](PF_InData& in) { in.utils->fill(in.effect_ref, c.color, nullptr, one.def()); });
    std::memcpy(want, one.def()->data, pixel_size);
    // Counted instead of asserted pixel by pixel, so a broken band gives one message and not up to
    // a million.
    A_long wrong = 0;
    for (A_long y = 0; y < world.height(); ++y) {
      // Rows are stepped by rowbytes and not by width times pixel size, because a row may carry
      // padding after its last pixel.
      const auto* row = reinterpret_cast<const unsigned char*>(world.def()->data) +
                        static_cast<std::ptrdiff_t>(y) * world.rowbytes();
      for (A_long x = 0; x < width; ++x) {
        const unsigned char* p = row + static_cast<std::size_t>(x) * pixel_size;
        const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        const bool right = inside ? std::memcmp(p, want, pixel_size) == 0
                                  : std::all_of(p, p + pixel_size, [](unsigned char b) {
                                      return b == simhost::World::kUnclearedByte;
                                    });
        wrong += right ? 0 : 1;
      }
    }
    EXPECT_EQ(wrong, 0) << c.format << (c.color != nullptr ? " colour" : " black");
    EXPECT_TRUE(world.PaddingIntact());
  }
}

TEST(CopyTest, WholeWorldsCopyPixelForPixelAtEveryDepth) {
  simhost::InstrumentedHost host;
  // The sources start cleared and are then encoded. The destinations start uncleared, so a pixel
  // that the copy misses does not pass for a black one.
  simhost::World s8(5, 4, PF_PixelFormat_ARGB32), d8(5, 4, PF_PixelFormat_ARGB32, false);
  simhost::World s16(5, 4, PF_PixelFormat_ARGB64), d16(5, 4, PF_PixelFormat_ARGB64, false);
  simhost::World sf(5, 4, PF_PixelFormat_ARGB128), df(5, 4, PF_PixelFormat_ARGB128, false);
  EncodeCoordinates<PF_Pixel8>(s8);
  EncodeCoordinates<PF_Pixel16>(s16);
  EncodeCoordinates<PF_PixelFloat>(sf);
  InCall(host, [&](PF_InData& in) {
    EXPECT_EQ(in.utils->copy(in.effect_ref, s8.def(), d8.def(), nullptr, nullptr), PF_Err_NONE);
    EXPECT_EQ(in.utils->copy(in.effect_ref, s16.def(), d16.def(), nullptr, nullptr), PF_Err_NONE);
    EXPECT_EQ(in.utils->copy(in.effect_ref, sf.def(), df.def(), nullptr, nullptr), PF_Err_NONE);
  });
  for (A_long y = 0; y < 4; ++y) {
    for (A_long x = 0; x < 5; ++x) {
      EXPECT_EQ(Red<PF_Pixel8>(d8, x, y), x + 10 * y);
      EXPECT_EQ(Red<PF_Pixel16>(d16, x, y), x + 10 * y);
      EXPECT_EQ(Red<PF_PixelFloat>(df, x, y), x + 10 * y);
    }
  }
  EXPECT_TRUE(d8.PaddingIntact() && d16.PaddingIntact() && df.PaddingIntact());
}

TEST(CopyTest, ASourceRectLandsOnTheDestinationRectsCornerClipped) {
  simhost::InstrumentedHost host;
  simhost::World src(5, 4, PF_PixelFormat_ARGB32);
  simhost::World dst(3, 3, PF_PixelFormat_ARGB32);
  EncodeCoordinates<PF_Pixel8>(src);
  // Source (1, 1) lands on (1, 0), so a destination pixel takes the source pixel one row further
  // down: (1, 0) gets 11 and (2, 2) gets 32 from (2, 3). The third source column would land on x =
  // 3, outside the destination, and is dropped. (0, 0) lies left of the rectangle and keeps its 0.
  PF_Rect from{1, 1, 4, 4};
  PF_Rect to{1, 0, 3, 3};
  InCall(host, [&](PF_InData& in) {
    EXPECT_EQ(in.utils->copy(in.effect_ref, src.def(), dst.def(), &from, &to), PF_Err_NONE);
  });
  EXPECT_EQ(Red<PF_Pixel8>(dst, 0, 0), 0);
  EXPECT_EQ(Red<PF_Pixel8>(dst, 1, 0), 11);
  EXPECT_EQ(Red<PF_Pixel8>(dst, 2, 2), 32);
  EXPECT_TRUE(dst.PaddingIntact());
}

// A copy of several megabytes goes in bands of rows on the host's threads: every pixel still
// lands where the rectangles put it, and nothing outside them is touched.
TEST(CopyTest, ALargeCopyLandsEveryRowWhereASmallOneWould) {
  simhost::InstrumentedHost host;
  simhost::World src(640, 500, PF_PixelFormat_ARGB128);
  simhost::World dst(630, 510, PF_PixelFormat_ARGB128, false);
  EncodeCoordinates<PF_PixelFloat>(src);
  PF_Rect from{3, 2, 640, 497};
  // Just the corner counts here. The size comes from the source rectangle, 637 columns by 495
  // rows, although this one is empty with right and bottom at 0. Starting at x = 1 the columns
  // would reach 638, so they are clipped at the destination's width of 630.
  PF_Rect to{1, 4, 0, 0};
  InCall(host, [&](PF_InData& in) {
    EXPECT_EQ(in.utils->copy(in.effect_ref, src.def(), dst.def(), &from, &to), PF_Err_NONE);
  });
  A_long wrong = 0;
  for (A_long y = 0; y < dst.height(); ++y) {
    for (A_long x = 0; x < dst.width(); ++x) {
      const PF_PixelFloat& p = dst.At<PF_PixelFloat>(x, y);
      const bool inside = x >= 1 && y >= 4 && y < 4 + 495;
      // Destination (1, 4) takes source (3, 2), so the source column is x - 1 + 3 = x + 2 and the
      // source row is y - 4 + 2 = y - 2.
      const bool right =
          inside ? p.green == static_cast<float>(x + 2) && p.blue == static_cast<float>(y - 2)
                 : p.alpha < -1e8f;  // still the uncleared pattern
      wrong += right ? 0 : 1;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(dst.PaddingIntact());
}

TEST(CopyTest, MismatchedDepthsAndForeignWorldsAreRefused) {
  simhost::InstrumentedHost host;
  simhost::World a(2, 2, PF_PixelFormat_ARGB32);
  simhost::World b(2, 2, PF_PixelFormat_ARGB64);
  // The copied record still points at the pixels of a, so the cleared reserved_long3 is the whole
  // difference between it and a world the host accepts.
  PF_EffectWorld foreign = *a.def();
  foreign.reserved_long3 = 0;
  InCall(host, [&](PF_InData& in) {
    // Both worlds are 2 by 2, which leaves the depth as the reason for the refusal.
    EXPECT_EQ(in.utils->copy(in.effect_ref, a.def(), b.def(), nullptr, nullptr),
              PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(in.utils->fill(in.effect_ref, nullptr, nullptr, &foreign), PF_Err_BAD_CALLBACK_PARAM);
    // The world is valid here and the effect reference is missing, so the reference has to be
    // checked as well as the world.
    EXPECT_EQ(in.utils->fill(nullptr, nullptr, nullptr, a.def()), PF_Err_BAD_CALLBACK_PARAM);
  });
}

}  // namespace
