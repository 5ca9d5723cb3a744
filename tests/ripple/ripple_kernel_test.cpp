#include "ripple/ripple_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ripple/float_field.h"
#include "support/std_in_data.h"

namespace {

using testing_support::FloatField;
using testing_support::StdInData;

struct Ring {
  LayerPoint centre;
  double amplitude;
  double radius;
  double wave_factor;
};

// Radius 10, 0.2 radians per pixel, amplitude 1.
constexpr Ring kWorkedRing{{20.0, 20.0}, 1.0, 10.0, 0.2};

PixelScale ScaleOf(PF_RationalScale down_x, PF_RationalScale down_y,
                   PF_RationalScale aspect = {1, 1}) {
  StdInData in;
  in.in_data.downsample_x = down_x;
  in.in_data.downsample_y = down_y;
  in.in_data.pixel_aspect_ratio = aspect;
  return PixelScale(GridOf(in.in_data));
}

const PixelScale kFullResolution = ScaleOf({1, 1}, {1, 1});

void AddRing(FloatField& field, const Ring& ring, const PixelScale& scale = kFullResolution) {
  StdInData in;
  RippleKernel(in.maths(), scale, ring.centre, ring.amplitude, ring.radius, ring.wave_factor,
               HeightFieldView(field.world()));
}

TEST(RippleKernel, WorkedPixelThreeColumnsAndFourRowsFromTheCentre) {
  struct WorkedCase {
    double amplitude;
    double wave_factor;
    // d = 5, t = 0.5, S = 0.5, w = 5: -(sin(5 * wave_factor) * 2.5) * amplitude.
    double height;
  };
  const WorkedCase cases[] = {
      {1.0, 0.2, -2.104},
      // The amplitude scales the ring and its sign turns it over.
      {0.5, 0.2, -1.052},
      {-2.0, 0.2, 4.207},
      {1.0, -0.2, 2.104},
  };
  for (const WorkedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "amplitude " << c.amplitude << " wave " << c.wave_factor);
    FloatField field(41, 41);
    AddRing(field, {kWorkedRing.centre, c.amplitude, kWorkedRing.radius, c.wave_factor});

    EXPECT_NEAR(field.At(23, 24), c.height, 5e-4);
    EXPECT_EQ(field.At(23, 24),
              static_cast<float>(-(std::sin(5.0 * c.wave_factor) * 2.5) * c.amplitude));
    // Every pixel at distance 5 sees the same stage of the wave.
    const int offsets[][2] = {{3, 4},  {-3, 4},  {3, -4}, {-3, -4}, {4, 3}, {-4, 3},
                              {4, -3}, {-4, -3}, {5, 0},  {-5, 0},  {0, 5}, {0, -5}};
    for (const auto& o : offsets) {
      EXPECT_EQ(field.At(20 + o[0], 20 + o[1]), field.At(23, 24)) << o[0] << "," << o[1];
    }
    EXPECT_TRUE(field.PaddingIntact());
  }
}

TEST(RippleKernel, LeavesTheCentreAndEverythingFromTheFrontOutward) {
  FloatField field(41, 41);
  AddRing(field, kWorkedRing);

  EXPECT_EQ(field.At(20, 20), 0.0f);
  // On the front.
  EXPECT_EQ(field.At(30, 20), 0.0f);
  EXPECT_EQ(field.At(26, 28), 0.0f);
  EXPECT_EQ(field.At(12, 14), 0.0f);
  // Just inside it.
  EXPECT_NE(field.At(29, 20), 0.0f);
  // Every pixel strictly inside the front but the centre changes.
  EXPECT_EQ(field.ChangedCount(), 305 - 1);
}

TEST(RippleKernel, RingsThatCannotReachAPixelChangeNothing) {
  const Ring rings[] = {
      {{20.0, 20.0}, 1.0, 0.0, 0.2},
      {{20.0, 20.0}, 1.0, -3.0, 0.2},
      {{20.0, 20.0}, 1.0, std::numeric_limits<double>::quiet_NaN(), 0.2},
      // Centred on a pixel with radius 1, only the centre itself lies inside the front.
      {{20.0, 20.0}, 1.0, 1.0, 0.2},
      // Wholly left of, right of, above and below the field.
      {{-11.0, 8.0}, 1.0, 10.0, 0.2},
      {{31.0, 8.0}, 1.0, 10.0, 0.2},
      {{10.0, -11.0}, 1.0, 10.0, 0.2},
      {{10.0, 27.0}, 1.0, 10.0, 0.2},
      // Bounding boxes that overlap a corner while the ring itself misses it.
      {{-7.5, -7.5}, 1.0, 10.0, 0.2},
      {{27.5, 23.5}, 1.0, 10.0, 0.2},
  };
  for (const Ring& ring : rings) {
    FloatField field(21, 17);
    AddRing(field, ring);
    EXPECT_EQ(field.ChangedCount(), 0)
        << "centre " << ring.centre.x << "," << ring.centre.y << " radius " << ring.radius;
    EXPECT_TRUE(field.PaddingIntact());
  }
}

TEST(RippleKernel, RingOverAnEdgeChangesOnlyThePixelsInsideTheField) {
  // The small field is the window at (20, 20) of a large one that holds the whole ring.
  const LayerPoint centres[] = {{0.0, 0.0},    {20.0, 8.0},  {10.0, 16.0}, {-3.0, 7.0},
                                {23.5, 19.25}, {10.0, -4.0}, {20.0, 16.0}};
  for (const LayerPoint& centre : centres) {
    FloatField small(21, 17);
    FloatField large(61, 57);
    AddRing(small, {centre, 1.0, 10.0, 0.2});
    AddRing(large, {{centre.x + 20.0, centre.y + 20.0}, 1.0, 10.0, 0.2});
    SCOPED_TRACE(testing::Message() << "centre " << centre.x << "," << centre.y);
    for (A_long y = 0; y < small.height(); ++y) {
      for (A_long x = 0; x < small.width(); ++x) {
        ASSERT_EQ(small.At(x, y), large.At(x + 20, y + 20)) << "pixel " << x << "," << y;
      }
    }
    EXPECT_GT(small.ChangedCount(), 0);
    EXPECT_TRUE(small.PaddingIntact());
  }
}

TEST(RippleKernel, HalfResolutionCoversHalfAsManyHostPixels) {
  const PixelScale half = ScaleOf({1, 2}, {1, 2});
  FloatField field(41, 41);
  // Layer (40, 40) is host pixel (20, 20).
  AddRing(field, {{40.0, 40.0}, 1.0, 10.0, 0.2}, half);

  // Host offset (3, 4) is layer distance 10, on the front.
  EXPECT_EQ(field.At(23, 24), 0.0f);
  EXPECT_EQ(field.At(25, 20), 0.0f);
  EXPECT_NE(field.At(24, 20), 0.0f);
  // Lattice points of offset (x, y) with 4 (x^2 + y^2) < 100, less the centre.
  EXPECT_EQ(field.ChangedCount(), 69 - 1);
}

TEST(RippleKernel, DownsampledFieldHoldsTheFullResolutionRingAtItsPixelsLayerPositions) {
  struct ScaleCase {
    PF_RationalScale down_x;
    PF_RationalScale down_y;
    A_long step_x;
    A_long step_y;
  };
  const ScaleCase cases[] = {{{1, 2}, {1, 2}, 2, 2},
                             {{1, 2}, {1, 1}, 2, 1},
                             {{1, 1}, {1, 4}, 1, 4},
                             {{1, 4}, {1, 2}, 4, 2}};
  const Ring ring{{40.0, 40.0}, 0.7, 17.0, 0.3};
  FloatField full(81, 81);
  AddRing(full, ring);
  for (const ScaleCase& c : cases) {
    const PixelScale scale = ScaleOf(c.down_x, c.down_y);
    FloatField field(81 / c.step_x + 1, 81 / c.step_y + 1);
    AddRing(field, ring, scale);
    SCOPED_TRACE(testing::Message() << "steps " << c.step_x << "," << c.step_y);
    for (A_long y = 0; y * c.step_y < full.height(); ++y) {
      for (A_long x = 0; x * c.step_x < full.width(); ++x) {
        ASSERT_EQ(field.At(x, y), full.At(x * c.step_x, y * c.step_y)) << "host " << x << "," << y;
      }
    }
  }
}

TEST(RippleKernel, AddsToTheHeightsAlreadyThere) {
  // Rows padded by 6 bytes, so that no row after the first starts on a float boundary.
  FloatField field(41, 41, 6);
  field.Fill([](A_long x, A_long y) { return static_cast<float>(x + 10 * y); });
  const Ring first{{18.0, 21.0}, 1.0, 10.0, 0.2};
  const Ring second{{25.5, 17.0}, -0.5, 12.5, 0.35};
  AddRing(field, first);
  AddRing(field, second);

  FloatField first_alone(41, 41);
  FloatField second_alone(41, 41);
  AddRing(first_alone, first);
  AddRing(second_alone, second);
  for (A_long y = 0; y < field.height(); ++y) {
    for (A_long x = 0; x < field.width(); ++x) {
      const float expected =
          (static_cast<float>(x + 10 * y) + first_alone.At(x, y)) + second_alone.At(x, y);
      ASSERT_EQ(field.At(x, y), expected) << "pixel " << x << "," << y;
    }
  }
  EXPECT_TRUE(field.PaddingIntact());
}

// The host promises neither aligned rows nor a pitch that is a multiple of 4: a field whose data
// starts at an odd address, with rows 41 x 4 + 3 bytes apart, gets the heights of an aligned
// field and keeps its padding.
TEST(RippleKernel, UnalignedRowsGetTheHeightsOfAlignedOnes) {
  FloatField aligned(41, 41);
  FloatField unaligned(41, 41, 3, 1);
  AddRing(aligned, kWorkedRing);
  AddRing(unaligned, kWorkedRing);
  EXPECT_GT(aligned.ChangedCount(), 200);
  for (A_long y = 0; y < 41; ++y) {
    for (A_long x = 0; x < 41; ++x) {
      ASSERT_EQ(unaligned.At(x, y), aligned.At(x, y)) << x << ", " << y;
    }
  }
  EXPECT_TRUE(unaligned.PaddingIntact());
}

thread_local int root_calls = 0;
thread_local int sine_calls = 0;

TEST(RippleKernel, TakesRootAndSineFromTheHostOnlyStrictlyInsideTheFront) {
  struct CountCase {
    LayerPoint centre;
    int calls;
  };
  // 305 lattice points lie strictly inside a circle of radius 10; 86 of them in one quadrant
  // with its axes.
  const CountCase cases[] = {{{20.0, 20.0}, 305}, {{0.0, 0.0}, 86}, {{40.0, 40.0}, 86}};
  for (const CountCase& c : cases) {
    StdInData in;
    in.utils.ansi.sqrt = [](double v) {
      ++root_calls;
      return std::sqrt(v);
    };
    in.utils.ansi.sin = [](double v) {
      ++sine_calls;
      return std::sin(v);
    };
    root_calls = 0;
    sine_calls = 0;
    FloatField field(41, 41);
    RippleKernel(in.maths(), kFullResolution, c.centre, 1.0, 10.0, 0.2,
                 HeightFieldView(field.world()));
    EXPECT_EQ(root_calls, c.calls) << "centre " << c.centre.x << "," << c.centre.y;
    EXPECT_EQ(sine_calls, c.calls) << "centre " << c.centre.x << "," << c.centre.y;
  }
}

// One call the kernel made to the host's maths: a root or a sine, and its argument's bits.
struct MathsCall {
  bool sine;
  double argument;
  bool operator==(const MathsCall& other) const {
    return sine == other.sine && std::memcmp(&argument, &other.argument, sizeof argument) == 0;
  }
};

thread_local std::vector<MathsCall>* maths_calls = nullptr;

HostMaths RecordingMaths() {
  HostMaths maths{};
  maths.sqrt = [](double v) {
    maths_calls->push_back({false, v});
    return std::sqrt(v);
  };
  maths.sin = [](double v) {
    maths_calls->push_back({true, v});
    return std::sin(v);
  };
  return maths;
}

// The ring's rows added the plain way: every column of the ring's box in turn, dx stepped from
// the first column, each pixel decided by its squared distance against the squared radius.
void AddRingPlainly(const HostMaths& maths, const PixelScale& scale, const ::Ring& ring,
                    A_long first_row, A_long last_row, const HeightFieldView& field) {
  for (A_long y = first_row > ring.first_row ? first_row : ring.first_row;
       y <= (last_row < ring.last_row ? last_row : ring.last_row); ++y) {
    const double dy = (ring.cy - static_cast<double>(y)) * scale.inverse_scale_y;
    double dx = (ring.cx - static_cast<double>(ring.first_column)) * scale.inverse_scale_x;
    for (A_long x = ring.first_column; x <= ring.last_column; ++x, dx -= scale.inverse_scale_x) {
      const double q = dx * dx + dy * dy;
      if (q >= ring.radius * ring.radius) {
        continue;
      }
      const double d = maths.sqrt(q);
      const double t = d * (1.0 / ring.radius);
      const double fade = t <= 0.0 ? 0.0 : (t >= 1.0 ? 1.0 : t * t * (3.0 - 2.0 * t));
      const double behind = ring.radius - d;
      const double height =
          -(maths.sin(behind * ring.wave_factor) * (fade * behind)) * ring.amplitude;
      field.Row(y).Add(x, static_cast<float>(height));
    }
  }
}

// The kernel walks each row only over the columns inside the front, with the squared distances
// across worked out once for all rows and the heights added a piece of a row at a time: every
// height, and every root and sine asked of the host (in order, argument for argument), must be
// the plain walk's. The cases put the front on and between pixels, over the field's edges, at
// scales whose step across is not a power of two, in bands of rows, and past the width up to
// which the kernel keeps its table.
TEST(RippleKernel, RowRunsGiveThePlainWalksHeightsAndHostCalls) {
  struct RunCase {
    const char* what;
    double cx;
    double cy;
    double radius;
    PixelScale scale;
    A_long width;
    A_long height;
    A_long first_row;
    A_long last_row;
    // Cases where no pixel lies inside the front.
    bool misses = false;
    // The ring's columns, where the case is about them.
    A_long columns = 0;
  };
  const PixelScale full = kFullResolution;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // clang-format off
  const RunCase cases[] = {
      {"between pixels", 20.3, 19.7, 10.0, full, 41, 41, 0, 40},
      {"on a pixel, the front through pixel centres", 20.0, 20.0, 10.0, full, 41, 41, 0, 40},
      {"radius 1 on a pixel: the centre alone", 20.0, 20.0, 1.0, full, 41, 41, 0, 40},
      {"radius under half a pixel between pixels", 20.5, 20.5, 0.4, full, 41, 41, 0, 40, true},
      {"top and bottom rows of one pixel, the nearest column", 20.6, 19.985, 10.0, full, 41, 41, 0, 40},
      {"over the top left corner", -3.2, 5.5, 12.0, full, 41, 41, 0, 40},
      {"over the left edge, the centre inside", 5.3, 20.2, 12.0, full, 41, 41, 0, 40},
      {"box over the corner, ring outside it", -7.5, -7.5, 10.0, full, 21, 17, 0, 16, true},
      {"over the right and bottom edges", 36.75, 39.1, 15.5, full, 41, 41, 0, 40},
      {"half resolution", 20.3, 19.7, 17.0, ScaleOf({1, 2}, {1, 2}), 41, 41, 0, 40},
      {"quarter across, half down", 20.3, 19.7, 33.0, ScaleOf({1, 4}, {1, 2}), 41, 41, 0, 40},
      {"pixel aspect 10/11", 20.3, 19.7, 13.0, ScaleOf({1, 1}, {1, 1}, {10, 11}), 41, 41, 0, 40},
      {"pixel aspect 2", 20.3, 19.7, 13.0, ScaleOf({1, 1}, {1, 1}, {2, 1}), 41, 41, 0, 40},
      {"third resolution, aspect 10/11", 20.3, 19.7, 40.0, ScaleOf({1, 3}, {1, 3}, {10, 11}), 41, 41, 0, 40},
      {"a band through the middle", 20.3, 19.7, 10.0, full, 41, 41, 16, 23},
      {"a band across the top of the front", 20.3, 19.7, 10.0, full, 41, 41, 8, 11},
      {"a band the ring misses", 20.3, 19.7, 10.0, full, 41, 41, 32, 39, true},
      {"the widest table", 1100.5, 3.5, 1023.4, full, 2200, 8, 0, 7, false, 2048},
      {"one column past it, column by column", 1100.0, 3.5, 1023.6, full, 2200, 8, 0, 7, false, 2049},
      {"a NaN centre: every column inside, as column by column", nan, 20.0, 10.0, full, 41, 41, 18, 20},
  };
  // clang-format on
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    ::Ring ring{};
    if (std::isnan(c.cx)) {
      ring = {c.cx, c.cy, 0.8, c.radius, 0.3, 0, c.width - 1, 0, c.height - 1};
    } else {
      const LayerPoint centre{c.cx * c.scale.inverse_scale_x, c.cy * c.scale.inverse_scale_y};
      ASSERT_TRUE(PlaceRing(c.scale, centre, 0.8, c.radius, 0.3, c.width, c.height, ring));
    }
    if (c.columns != 0) {
      ASSERT_EQ(ring.last_column - ring.first_column + 1, c.columns);
    }
    // Rows padded by 3 bytes and a buffer starting one byte in, over heights that name their
    // pixel, so that a shifted or misaligned addition shows.
    FloatField run(c.width, c.height, 3, 1);
    FloatField plain(c.width, c.height, 3, 1);
    const auto named = [](A_long x, A_long y) { return static_cast<float>(x + 10 * y); };
    run.Fill(named);
    plain.Fill(named);
    std::vector<MathsCall> run_calls;
    std::vector<MathsCall> plain_calls;
    const HostMaths maths = RecordingMaths();
    maths_calls = &run_calls;
    AddRingRows(maths, c.scale, ring, c.first_row, c.last_row, HeightFieldView(run.world()));
    maths_calls = &plain_calls;
    AddRingPlainly(maths, c.scale, ring, c.first_row, c.last_row, HeightFieldView(plain.world()));
    maths_calls = nullptr;

    EXPECT_EQ(plain_calls.empty(), c.misses);
    EXPECT_TRUE(run_calls == plain_calls)
        << run_calls.size() << " calls against " << plain_calls.size();
    for (A_long y = 0; y < c.height; ++y) {
      for (A_long x = 0; x < c.width; ++x) {
        const float a = run.At(x, y);
        const float b = plain.At(x, y);
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0)
            << "pixel " << x << "," << y << ": " << a << " against " << b;
      }
    }
    EXPECT_TRUE(run.PaddingIntact());
  }
}

}  // namespace
