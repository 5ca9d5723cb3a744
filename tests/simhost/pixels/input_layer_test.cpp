// The host's layer and the input world it makes from it: the frame shown at a time, the depth
// conversions, the downsampling by the centre pixel and the cropping with its origin.
#include "simhost/pixels/input_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using simhost::InputLayer;
using simhost::World;

// An 8-bit world whose red channel names the frame and green and blue the coordinates.
World Frame(A_u_char index, A_long width = 12, A_long height = 8) {
  World world(width, height, PF_PixelFormat_ARGB32);
  world.ForEach<PF_Pixel8>([index](A_long x, A_long y, PF_Pixel8& p) {
    p = PF_Pixel8{255, index, static_cast<A_u_char>(x), static_cast<A_u_char>(y)};
  });
  return world;
}

TEST(InputLayerTest, SequenceShowsTheFrameOfTheTimeAndHoldsItsEnds) {
  std::vector<World> frames;
  for (A_u_char i = 0; i < 3; ++i) {
    frames.push_back(Frame(i));
  }
  const InputLayer layer(std::move(frames), 10);
  struct Case {
    A_long time;
    A_u_char frame;
  };
  for (const Case& c :
       {Case{-5, 0}, Case{0, 0}, Case{9, 0}, Case{10, 1}, Case{29, 2}, Case{1000, 2}}) {
    EXPECT_EQ(layer.At(c.time)->At<PF_Pixel8>(3, 2).red, c.frame) << c.time;
  }
}

TEST(InputLayerTest, RefusesSequencesItCannotShow) {
  EXPECT_THROW(InputLayer(std::vector<World>{}, 1), std::invalid_argument);
  std::vector<World> one;
  one.push_back(Frame(0));
  EXPECT_THROW(InputLayer(std::move(one), 0), std::invalid_argument);
  std::vector<World> mixed;
  mixed.push_back(Frame(0));
  mixed.push_back(Frame(1, 13, 8));
  EXPECT_THROW(InputLayer(std::move(mixed), 1), std::invalid_argument);
  const InputLayer wrong(12, 8,
                         [](A_long) { return std::make_shared<const World>(Frame(0, 4, 4)); });
  EXPECT_THROW(wrong.At(0), std::runtime_error);
}

TEST(InputLayerTest, DownsampledWorldTakesThePixelUnderEachCentre) {
  struct Case {
    PF_RationalScale scale;
    A_long width;
    A_long height;
    // The full-resolution column (and row) each of the first four host columns comes from.
    A_long columns[4];
  };
  const Case cases[] = {
      {{1, 1}, 12, 8, {0, 1, 2, 3}},
      {{1, 2}, 6, 4, {1, 3, 5, 7}},
      {{1, 3}, 4, 3, {1, 4, 7, 10}},
      {{2, 3}, 8, 6, {0, 2, 3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale.num) + "/" + std::to_string(c.scale.den));
    const World world = simhost::MakeLayerWorld(Frame(7), PF_PixelFormat_ARGB32, c.scale, c.scale,
                                                PF_LRect{0, 0, 100, 100});
    EXPECT_EQ(world.width(), c.width);
    EXPECT_EQ(world.height(), c.height);
    // Rows follow the same rule as columns, also where only rows are downsampled and each row
    // is a whole row of the frame.
    const World rows_only = simhost::MakeLayerWorld(Frame(7), PF_PixelFormat_ARGB32, {1, 1},
                                                    c.scale, PF_LRect{0, 0, 100, 100});
    EXPECT_EQ(rows_only.width(), 12);
    EXPECT_EQ(rows_only.height(), c.height);
    for (A_long i = 0; i < 4; ++i) {
      EXPECT_EQ(world.At<PF_Pixel8>(i, 0).green, c.columns[i]) << "column " << i;
      if (i < world.height()) {
        EXPECT_EQ(world.At<PF_Pixel8>(0, i).blue, c.columns[i]) << "row " << i;
        EXPECT_EQ(rows_only.At<PF_Pixel8>(11, i).blue, c.columns[i]) << "row " << i;
        EXPECT_EQ(rows_only.At<PF_Pixel8>(11, i).green, 11) << "row " << i;
      }
    }
  }
}

TEST(InputLayerTest, CroppedWorldStartsAtItsRectangleAndCarriesItAsOrigin) {
  const World world = simhost::MakeLayerWorld(Frame(7), PF_PixelFormat_ARGB64, {1, 1}, {1, 1},
                                              PF_LRect{3, 2, 20, 6});
  EXPECT_EQ(world.width(), 9);
  EXPECT_EQ(world.height(), 4);
  EXPECT_EQ(world.def()->origin_x, 3);
  EXPECT_EQ(world.def()->origin_y, 2);
  EXPECT_EQ(world.pixel_format(), PF_PixelFormat_ARGB64);
  // Pixel (3, 2) of the frame, green 3 and blue 2, at 16 bits: round(3 x 32768 / 255) = 386
  // and round(2 x 32768 / 255) = 257.
  EXPECT_EQ(world.At<PF_Pixel16>(0, 0).green, 386);
  EXPECT_EQ(world.At<PF_Pixel16>(0, 0).blue, 257);
  EXPECT_TRUE(world.PaddingIntact());
}

std::vector<unsigned char> BytesOf(const World& world) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(world.def()->data);
  return {bytes, bytes + world.rowbytes() * world.height()};
}

// One shared world per frame, depth, downsample and rectangle: asking again is the same world
// (also at another time that shows the same frame), asking for another frame, depth, downsample
// or rectangle another, each holding what MakeGrownLayerWorld makes of its request.
TEST(InputLayerTest, SharedWorldsAreOnePerFrameDepthDownsampleAndRectangle) {
  std::vector<World> frames;
  frames.push_back(Frame(1));
  frames.push_back(Frame(2));
  const InputLayer layer(std::move(frames), 10);
  struct Request {
    A_long time;
    PF_PixelFormat format;
    PF_RationalScale scale_x;
    PF_RationalScale scale_y;
    PF_LRect rect;
  };
  const Request requests[] = {
      {0, PF_PixelFormat_ARGB32, {1, 1}, {1, 1}, {0, 0, 12, 8}},
      {10, PF_PixelFormat_ARGB32, {1, 1}, {1, 1}, {0, 0, 12, 8}},
      {0, PF_PixelFormat_ARGB128, {1, 1}, {1, 1}, {0, 0, 12, 8}},
      {0, PF_PixelFormat_ARGB32, {1, 2}, {1, 1}, {0, 0, 6, 8}},
      {0, PF_PixelFormat_ARGB32, {1, 1}, {1, 2}, {0, 0, 12, 4}},
      {0, PF_PixelFormat_ARGB32, {1, 1}, {1, 1}, {2, 1, 12, 8}},
      {0, PF_PixelFormat_ARGB32, {1, 1}, {1, 1}, {-2, -2, 14, 10}},
  };
  const auto ask = [&](const Request& r, A_long time) {
    return layer.SharedWorldAt(time, r.format, r.scale_x, r.scale_y, r.rect);
  };
  std::vector<std::shared_ptr<const simhost::SharedWorld>> held;
  for (const Request& r : requests) {
    held.push_back(ask(r, r.time));
  }
  for (std::size_t i = 0; i < held.size(); ++i) {
    const Request& r = requests[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(ask(r, r.time), held[i]);
    EXPECT_EQ(ask(r, r.time + 5), held[i]);
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_NE(held[j], held[i]) << j;
    }
    EXPECT_EQ(BytesOf(held[i]->world()),
              BytesOf(simhost::MakeGrownLayerWorld(*layer.At(r.time), r.format, r.scale_x,
                                                   r.scale_y, r.rect)));
  }
  // With no render holding them, only the few asked for last are kept, so memory stays bounded.
  const std::vector<std::weak_ptr<const simhost::SharedWorld>> weak(held.begin(), held.end());
  held.clear();
  for (std::size_t i = 0; i < weak.size(); ++i) {
    EXPECT_EQ(weak[i].expired(), i + simhost::LayerWorldCache::kKept < weak.size()) << i;
  }
}

// Many renders asking at once for the same frame's world get one world, made once, equal to
// the frame's pixels converted, also where rows are copied whole at the frame's depth.
// For renders that do not check for writes, the world asked for is the frame itself where it is
// that world already; any other depth, downsample or rectangle is a world of its own, the same
// pixels as a checked render's.
TEST(InputLayerTest, UncheckedRendersReadTheFrameItselfWhereItIsTheWorldAskedFor) {
  const InputLayer layer(Frame(7));
  const InputLayer checked_layer(Frame(7));
  const PF_LRect whole{0, 0, 12, 8};
  const auto itself = layer.SharedWorldAt(0, PF_PixelFormat_ARGB32, {1, 1}, {1, 1}, whole, false);
  EXPECT_EQ(itself->pixels, layer.At(0));
  EXPECT_FALSE(itself->digest.has_value());
  struct Case {
    PF_PixelFormat format;
    PF_RationalScale scale;
    PF_LRect rect;
  };
  for (const Case& c : {Case{PF_PixelFormat_ARGB64, {1, 1}, whole},
                        Case{PF_PixelFormat_ARGB32, {1, 2}, PF_LRect{0, 0, 6, 4}},
                        Case{PF_PixelFormat_ARGB32, {1, 1}, PF_LRect{1, 2, 12, 8}}}) {
    const auto own = layer.SharedWorldAt(0, c.format, c.scale, c.scale, c.rect, false);
    const auto checked = checked_layer.SharedWorldAt(0, c.format, c.scale, c.scale, c.rect, true);
    EXPECT_NE(own->pixels, layer.At(0));
    ASSERT_EQ(own->world().height(), checked->world().height());
    const std::size_t bytes = static_cast<std::size_t>(own->world().rowbytes()) *
                              static_cast<std::size_t>(own->world().height());
    EXPECT_EQ(std::memcmp(own->world().def()->data, checked->world().def()->data, bytes), 0);
  }
}

TEST(InputLayerThreadTest, RendersAskingAtOnceShareOneWorld) {
  const InputLayer layer(Frame(4, 40, 30));
  for (const PF_PixelFormat format : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB128}) {
    const PF_LRect rect{3, 2, 37, 29};
    std::vector<std::shared_ptr<const simhost::SharedWorld>> got(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i) {
      threads.emplace_back([&, i] {
        got[i] = layer.SharedWorldAt(0, format, {1, 1}, {1, 1}, rect);
      });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    for (const auto& world : got) {
      EXPECT_EQ(world, got[0]);
    }
    const World& world = got[0]->world();
    EXPECT_EQ(world.def()->origin_x, 3);
    bool same = true;
    for (A_long y = 0; y < world.height(); ++y) {
      for (A_long x = 0; x < world.width(); ++x) {
        const PF_Pixel8 source = layer.At(0)->At<PF_Pixel8>(x + 3, y + 2);
        if (format == PF_PixelFormat_ARGB32) {
          const PF_Pixel8& p = world.At<PF_Pixel8>(x, y);
          same = same && p.red == source.red && p.green == source.green && p.blue == source.blue &&
                 p.alpha == source.alpha;
        } else {
          // A float channel is the 8-bit one over 255.
          same = same &&
                 world.At<PF_PixelFloat>(x, y).green == static_cast<float>(source.green) / 255.0f;
        }
      }
    }
    EXPECT_TRUE(same) << format;
    EXPECT_TRUE(world.PaddingIntact());
  }
}

}  // namespace
