// The rain passes through MainEntry on the simulated host: the surface a render hands out is the
// very field its pixels were made from (caught as the effect gives the field back to the host)
// with the normal of that field, the drops it hands out rebuild that field through the ripple
// kernel, and asking for passes changes no pixel of the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/height_field_view.h"
#include "core/pixel_scale.h"
#include "host_calls/call_records.h"
#include "hostapi/rain_passes_suite.h"
#include "ripple/ripple_kernel.h"
#include "support/frame_host.h"

namespace {

using simhost::RenderPath;
using testing_support::FrameHost;
using testing_support::PixelBytes;

// The height fields the effect gives back to the host during a render, as it left them.
class FieldCatcher final : public simhost::HostObserver {
 public:
  void WorldGivenBack(const PF_EffectWorld& world) override {
    std::vector<float> heights(static_cast<std::size_t>(world.width) *
                               static_cast<std::size_t>(world.height));
    const HeightFieldView view(world);
    for (A_long y = 0; y < world.height; ++y) {
      for (A_long x = 0; x < world.width; ++x) {
        heights[static_cast<std::size_t>(y * world.width + x)] = view.Row(y).At(x);
      }
    }
    fields.push_back({world.width, world.height, std::move(heights)});
  }

  struct Field {
    A_long width;
    A_long height;
    std::vector<float> heights;
  };
  std::vector<Field> fields;
};

struct PassCase {
  const char* name;
  PF_PixelFormat format;
  RenderPath path;
  PF_Quality quality;
  // Half resolution when set.
  bool half;
  std::optional<PF_LRect> region;
};

const PassCase kPassCases[] = {
    {"8bit-classic", PF_PixelFormat_ARGB32, RenderPath::kClassic, PF_Quality_LO, false, {}},
    {"16bit-smart-high", PF_PixelFormat_ARGB64, RenderPath::kSmart, PF_Quality_HI, false, {}},
    {"float-smart-half", PF_PixelFormat_ARGB128, RenderPath::kSmart, PF_Quality_LO, true, {}},
    {"8bit-smart-region", PF_PixelFormat_ARGB32, RenderPath::kSmart, PF_Quality_HI, false,
     PF_LRect{9, 5, 50, 31}},
};

struct RainFrame : FrameHost {
  RainFrame() : FrameHost(64, 48) { Set("Drip Rate", 2.0); }

  simhost::RenderRequest PassRequest(const PassCase& c) const {
    simhost::RenderRequest request = Request(c.format, c.path);
    request.quality = c.quality;
    if (c.half) {
      request.downsample_x = PF_RationalScale{1, 2};
      request.downsample_y = PF_RationalScale{1, 2};
    }
    request.region = c.region;
    request.surface_pass = true;
    request.drop_list = true;
    return request;
  }
};

std::uint32_t Bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// The normal of the lighting model from the heights about a pixel, written out plainly: rises
// from the left and upper neighbours per full-resolution pixel (none at the first column and
// row), over a z of 0.025, scaled by 1 / (length + 1e-5).
PF_PixelFloat PlainNormal(const std::vector<float>& heights, A_long width, A_long x, A_long y,
                          double scale) {
  const auto at = [&](A_long cx, A_long cy) {
    return static_cast<double>(heights[static_cast<std::size_t>(cy * width + cx)]);
  };
  const double h = at(x, y);
  const double gx = ((x == 0 ? h : at(x - 1, y)) - h) * -scale;
  const double gy = ((y == 0 ? h : at(x, y - 1)) - h) * -scale;
  const double k = 1.0 / (std::sqrt(gx * gx + gy * gy + 0.025 * 0.025) + 1e-5);
  return {0.0f, static_cast<float>(k * gx), static_cast<float>(k * gy),
          static_cast<float>(k * 0.025)};
}

void PrintTo(const PassCase& c, std::ostream* os) {
  *os << c.name;
}

class RainPassesTest : public testing::TestWithParam<PassCase> {};

INSTANTIATE_TEST_SUITE_P(Renders, RainPassesTest, testing::ValuesIn(kPassCases),
                         [](const testing::TestParamInfo<PassCase>& param_info) {
                           std::string name = param_info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST_P(RainPassesTest, SurfaceIsTheFieldTheRenderUsedAndItsNormal) {
  const PassCase& c = GetParam();
  RainFrame frame;
  FieldCatcher catcher;
  frame.host().observers().Attach(catcher);
  const simhost::RenderResult result = frame.Render(frame.PassRequest(c));
  frame.host().observers().Detach(catcher);
  ASSERT_EQ(result.err, PF_Err_NONE);
  ASSERT_TRUE(result.surface.has_value());
  ASSERT_EQ(catcher.fields.size(), 1u);
  const FieldCatcher::Field& field = catcher.fields[0];
  const simhost::World& surface = *result.surface;
  ASSERT_EQ(surface.pixel_format(), PF_PixelFormat_ARGB128);
  ASSERT_EQ(surface.width(), result.output->width());
  ASSERT_EQ(surface.height(), result.output->height());
  EXPECT_EQ(surface.def()->origin_x, result.output->def()->origin_x);
  EXPECT_EQ(surface.def()->origin_y, result.output->def()->origin_y);
  ASSERT_EQ(field.width, surface.width());
  ASSERT_EQ(field.height, surface.height());

  const double scale = c.half ? 0.5 : 1.0;
  int rippled = 0;
  for (A_long y = 0; y < surface.height(); ++y) {
    for (A_long x = 0; x < surface.width(); ++x) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      const PF_PixelFloat& pass = surface.At<PF_PixelFloat>(x, y);
      const float height = field.heights[static_cast<std::size_t>(y * field.width + x)];
      ASSERT_EQ(Bits(pass.alpha), Bits(height));
      rippled += height != 0.0f ? 1 : 0;
      const PF_PixelFloat normal = PlainNormal(field.heights, field.width, x, y, scale);
      ASSERT_EQ(Bits(pass.red), Bits(normal.red));
      ASSERT_EQ(Bits(pass.green), Bits(normal.green));
      ASSERT_EQ(Bits(pass.blue), Bits(normal.blue));
    }
  }
  // Only a rippled surface shows anything.
  EXPECT_GT(rippled, surface.width() * surface.height() / 4);
}

TEST_P(RainPassesTest, AskingForPassesChangesNoPixelAndAFrameNotAskedIsNotOfferedThem) {
  const PassCase& c = GetParam();
  RainFrame plain;
  simhost::RenderRequest request = plain.PassRequest(c);
  request.surface_pass = false;
  request.drop_list = false;
  const simhost::RenderResult without = plain.Render(request);
  ASSERT_EQ(without.err, PF_Err_NONE);
  EXPECT_FALSE(without.surface.has_value());
  EXPECT_TRUE(without.drops.empty());
  const auto offers = plain.host().log().Of("AcquireSuite");
  const auto offer = std::find_if(offers.begin(), offers.end(), [](const auto& call) {
    return call.text == kPlinketRainPassesSuite;
  });
  ASSERT_NE(offer, offers.end());
  EXPECT_EQ(offer->result, kSPSuiteNotFoundError);

  RainFrame asked;
  const simhost::RenderResult with = asked.Render(asked.PassRequest(c));
  ASSERT_EQ(with.err, PF_Err_NONE);
  EXPECT_EQ(PixelBytes(*with.output), PixelBytes(*without.output));
  EXPECT_TRUE(asked.host().ledger().Balanced()) << asked.host().ledger().Report();
}

TEST_P(RainPassesTest, DropsRebuildTheFieldThroughTheRippleKernel) {
  const PassCase& c = GetParam();
  RainFrame frame;
  const simhost::RenderResult result = frame.Render(frame.PassRequest(c));
  ASSERT_EQ(result.err, PF_Err_NONE);
  ASSERT_TRUE(result.surface.has_value());
  const simhost::World& surface = *result.surface;
  ASSERT_FALSE(result.drops.empty());

  // The drops in the order of the replay: the youngest frame first, its candidates in turn,
  // each frame a whole number of steps before the current time (300, on the grid).
  A_long last_birth = 300;
  A_long last_candidate = -1;
  for (const PlinketRainDrop& drop : result.drops) {
    EXPECT_EQ(drop.age, 300.0 - drop.birth_time);
    if (drop.birth_time == last_birth) {
      EXPECT_GT(drop.candidate, last_candidate);
    } else {
      EXPECT_LT(drop.birth_time, last_birth);
    }
    last_birth = drop.birth_time;
    last_candidate = drop.candidate;
    EXPECT_GT(drop.amplitude, 0.0);
  }

  // Each ring added, in that order, to a cleared field of the output's size, in the output's
  // frame: the layer position moved by the output's origin in layer pixels.
  const double scale = c.half ? 0.5 : 1.0;
  PixelGrid grid;
  if (c.half) {
    grid.downsample_x = grid.downsample_y = PF_RationalScale{1, 2};
  }
  const PixelScale at_scale(grid);
  const A_long width = surface.width();
  const A_long height = surface.height();
  std::vector<float> rebuilt(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const HeightFieldView view(rebuilt.data(), width, height, width * 4);
  const HostMaths maths = MathsOf(frame.host().utils()->ansi);
  const double shift_x = -(surface.def()->origin_x / scale);
  const double shift_y = -(surface.def()->origin_y / scale);
  for (const PlinketRainDrop& drop : result.drops) {
    RippleKernel(maths, at_scale, LayerPoint{drop.x + shift_x, drop.y + shift_y}, drop.amplitude,
                 drop.radius, drop.wave_factor, view);
  }
  int differ = 0;
  int close = 0;
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) {
      const float pass = surface.At<PF_PixelFloat>(x, y).alpha;
      const float mine = rebuilt[static_cast<std::size_t>(y * width + x)];
      differ += Bits(pass) != Bits(mine) ? 1 : 0;
      close += std::fabs(pass - mine) <= 1e-6f * (1.0f + std::fabs(pass)) ? 1 : 0;
    }
  }
  if (!c.region) {
    // Centres on the layer come back exactly: the field is rebuilt bit for bit.
    EXPECT_EQ(differ, 0);
  } else {
    // A region's centres are handed out in the layer's frame, moved back here; a move may round
    // a centre by an ulp, no more.
    EXPECT_EQ(close, width * height);
  }
}

TEST(RainPassesCopyTest, AFrameWithoutRipplesHandsOutAFlatSurfaceAndNoDrops) {
  RainFrame frame;
  frame.Set("Longevity (sec)", 0.0);
  const simhost::RenderResult result = frame.Render(frame.PassRequest(kPassCases[0]));
  ASSERT_EQ(result.err, PF_Err_NONE);
  ASSERT_TRUE(result.surface.has_value());
  EXPECT_TRUE(result.drops.empty());
  const float flat_z = static_cast<float>(0.025 * (1.0 / (0.025 + 1e-5)));
  for (A_long y = 0; y < result.surface->height(); ++y) {
    for (A_long x = 0; x < result.surface->width(); ++x) {
      const PF_PixelFloat& pass = result.surface->At<PF_PixelFloat>(x, y);
      ASSERT_EQ(Bits(pass.alpha), Bits(0.0f));
      ASSERT_EQ(Bits(pass.red), Bits(0.0f));
      ASSERT_EQ(Bits(pass.green), Bits(0.0f));
      ASSERT_EQ(pass.blue, flat_z);
    }
  }
}

TEST(RainPassesThreadTest, SurfaceIsTheSameOnOneThreadAndOnMany) {
  std::vector<std::string> surfaces;
  for (const int threads : {1, 6}) {
    simhost::HostSettings settings = testing_support::FrameSettings(64, 48);
    settings.iterator_threads = threads;
    FrameHost frame(settings, testing_support::CodedLayer(64, 48));
    frame.Set("Drip Rate", 2.0);
    simhost::RenderRequest request = frame.Request(PF_PixelFormat_ARGB128);
    request.surface_pass = true;
    const simhost::RenderResult result = frame.Render(request);
    ASSERT_EQ(result.err, PF_Err_NONE);
    ASSERT_TRUE(result.surface.has_value());
    surfaces.push_back(PixelBytes(*result.surface));
  }
  EXPECT_EQ(surfaces[0], surfaces[1]);
}

}  // namespace

namespace {

// A render asked for passes meets host failures as it meets any other: each call of the passes
// suite, and the surface's iteration, failing gives its code as the render's result, with
// everything given back; a host without the suite gets the frame without passes.
TEST(RainPassesFailureTest, EachPassesCallFailingIsTheRendersResultAndAMissingSuiteIsNoFault) {
  constexpr PF_Err kInjected = 1234;
  for (const char* service : {"surface_world", "iterate_float", "wants_drops", "add_drop"}) {
    SCOPED_TRACE(service);
    RainFrame frame;
    frame.host().faults().FailCall(service, 1, kInjected);
    const simhost::RenderResult result = frame.Render(frame.PassRequest(kPassCases[0]));
    EXPECT_EQ(result.err, kInjected);
    EXPECT_TRUE(frame.host().ledger().Balanced()) << frame.host().ledger().Report();
  }
  RainFrame without_suite;
  without_suite.host().faults().MakeSuiteAbsent(kPlinketRainPassesSuite,
                                                kPlinketRainPassesSuiteVersion1);
  RainFrame plain;
  const simhost::RenderResult result = without_suite.Render(plain.PassRequest(kPassCases[0]));
  ASSERT_EQ(result.err, PF_Err_NONE);
  EXPECT_FALSE(result.surface.has_value());
  EXPECT_TRUE(result.drops.empty());
  EXPECT_EQ(PixelBytes(*result.output), PixelBytes(*plain.Render(PF_PixelFormat_ARGB32).output));
}

}  // namespace
