// The renderer's resampling of what the host does not resample (extra channels, other parts) is
// the host's own: every reduced pixel takes the full-resolution pixel the simulated host's
// layer takes, at every factor and at sizes that are no multiple of it.
#include "renderer/image_io/downsampled_pixels.h"

#include <gtest/gtest.h>

#include "simhost/pixels/input_layer.h"
#include "simhost/pixels/world.h"

namespace plinket {
namespace {

TEST(DownsampledPixels, AreThePixelsTheHostsLayerTakes) {
  for (const int width : {1, 7, 10, 641}) {
    // Red codes the column, so a reduced pixel names the full pixel it took.
    simhost::World full(width, 2, PF_PixelFormat_ARGB128);
    full.ForEach<PF_PixelFloat>([](int x, int, PF_PixelFloat& pixel) {
      pixel = PF_PixelFloat{1, static_cast<float>(x), 0, 0};
    });
    for (const int factor : {1, 2, 3, 4}) {
      const PF_RationalScale scale{1, static_cast<A_u_long>(factor)};
      const A_long reduced = simhost::DownsampledSize(width, scale);
      const simhost::World layer = simhost::MakeLayerWorld(full, PF_PixelFormat_ARGB128, scale,
                                                           scale, PF_LRect{0, 0, reduced, 1});
      for (int i = 0; i < reduced; ++i) {
        ASSERT_EQ(FullPixelUnder(i, factor, width),
                  static_cast<int>(layer.At<PF_PixelFloat>(i, 0).red))
            << "width " << width << ", factor " << factor << ", pixel " << i;
      }
    }
  }
}

TEST(DownsampledPixels, AWindowAtAReducedResolutionHoldsThePixelsWhoseFullPixelsItHeld) {
  const struct {
    int begin, size, factor, full_size;
    ReducedSpan span;
  } kCases[] = {
      // Full pixels 1, 3, 5, 7, 9 under reduced 0..4: [3, 7) holds 3 and 5.
      {3, 4, 2, 10, {1, 3}},
      {0, 10, 2, 10, {0, 5}},
      // Full pixels 1, 4, 7 and 9 (the last, clamped) under 0..3 of 10 at a third.
      {8, 2, 3, 10, {3, 4}},
      {2, 1, 3, 10, {0, 0}},
      {32, 896, 2, 960, {16, 464}},
      {0, 10, 1, 10, {0, 10}},
  };
  for (const auto& c : kCases) {
    const ReducedSpan span = ReducedSpanOf(c.begin, c.size, c.factor, c.full_size);
    EXPECT_EQ(span.first, c.span.first) << c.begin << "+" << c.size << " at 1/" << c.factor;
    EXPECT_EQ(span.end, c.span.end) << c.begin << "+" << c.size << " at 1/" << c.factor;
  }
  EXPECT_EQ(FloorDivide(-3, 2), -2);
  EXPECT_EQ(FloorDivide(3, 2), 1);
  EXPECT_EQ(FloorDivide(-4, 2), -2);
}

}  // namespace
}  // namespace plinket
