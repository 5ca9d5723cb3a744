#include "pixel/pixel_job.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/pixel_scale.h"
#include "core/render_geometry.h"
#include "light/light_rig.h"
#include "pixel/render_pixel.h"
#include "support/std_in_data.h"

namespace {

// Which of the suite's samplers a job asked, and the position it asked for, written into the
// pixel: red and green are the position in input pixels.
struct Probe {
  int area_calls = 0;
  int subpixel_calls = 0;
  const PF_EffectWorld* src = nullptr;
};

PF_Err Encode(PF_ProgPtr ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* block, PF_PixelFloat* dst) {
  reinterpret_cast<Probe*>(ref)->src = block->src;
  *dst = {1.0f, static_cast<float>(x / 65536.0), static_cast<float>(y / 65536.0), 0.0f};
  return PF_Err_NONE;
}
PF_Err Area(PF_ProgPtr ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* block, PF_PixelFloat* dst) {
  ++reinterpret_cast<Probe*>(ref)->area_calls;
  return Encode(ref, x, y, block, dst);
}
PF_Err Subpixel(PF_ProgPtr ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* block,
                PF_PixelFloat* dst) {
  ++reinterpret_cast<Probe*>(ref)->subpixel_calls;
  return Encode(ref, x, y, block, dst);
}

struct Layout {
  PF_RationalScale down_x, down_y, aspect;
  A_long input_width, input_height;
  bool smart;
  A_long output_origin_x, output_origin_y;
};

// A job made from the records of a render laid out as given, over a flat 5 x 4 field with the
// heights given, lit by white ambient light only, so the written pixel is the sampled position.
struct JobRun {
  testing_support::StdInData in;
  PF_EffectWorld input{};
  PF_EffectWorld output{};
  std::vector<float> heights = std::vector<float>(20, 0.0f);
  LightRig rig{in.maths(), 1.0, 0.0, 0.0, 0.0, 1.0};
  PF_SamplingFloatSuite1 suite{nullptr, &Subpixel, &Area};
  Probe probe;
  std::vector<PF_Fixed> flat_places;

  explicit JobRun(const Layout& layout) {
    in.in_data.downsample_x = layout.down_x;
    in.in_data.downsample_y = layout.down_y;
    in.in_data.pixel_aspect_ratio = layout.aspect;
    in.in_data.width = 640;
    in.in_data.height = 480;
    input.width = layout.input_width;
    input.height = layout.input_height;
    output.width = 5;
    output.height = 4;
    output.origin_x = layout.output_origin_x;
    output.origin_y = layout.output_origin_y;
    rig.AddAmbient({1, 1, 1, 1});
  }

  PF_PixelFloat Render(const Layout& layout, SampleQuality quality, double displacement, A_long x,
                       A_long y) {
    const PixelScale scale(GridOf(in.in_data));
    const RenderGeometry geometry(LayerSizeOf(in.in_data), scale, PlacementOf(input),
                                  PlacementOf(output), layout.smart, in.maths());
    PixelJob<PF_PixelFloat> job = MakePixelJob<PF_PixelFloat>(
        rig, displacement, in.maths(), HeightFieldView(heights.data(), 5, 4, 20), scale, geometry,
        reinterpret_cast<PF_ProgPtr>(&probe), &input, suite, quality, flat_places);
    PF_PixelFloat out{};
    EXPECT_EQ(PixelRoutine<PF_PixelFloat>(quality)(&job, x, y, nullptr, &out), PF_Err_NONE);
    return out;
  }
};

TEST(PixelJob, AFlatFieldSamplesEachOutputPixelWhereItLiesOnTheInput) {
  struct Case {
    const char* what;
    Layout layout;
    // Pixel (x, y) samples the input at (x + grid_x, y + grid_y).
    double grid_x, grid_y;
  };
  // clang-format off
  const Case cases[] = {
      {"full resolution", {{1, 1}, {1, 1}, {1, 1}, 640, 480, false, 0, 0}, 0, 0},
      {"half resolution", {{1, 2}, {1, 2}, {1, 1}, 320, 240, false, 0, 0}, 0, 0},
      {"pixel aspect 2", {{1, 1}, {1, 1}, {2, 1}, 320, 480, false, 0, 0}, 0, 0},
      {"smart, output origin (100, 50)", {{1, 1}, {1, 1}, {1, 1}, 640, 480, true, 100, 50}, 100, 50},
      {"smart at half resolution", {{1, 2}, {1, 2}, {1, 1}, 320, 240, true, 50, 25}, 50, 25},
  };
  // clang-format on
  for (const auto& c : cases) {
    for (SampleQuality quality : {SampleQuality::kDraft, SampleQuality::kHigh}) {
      JobRun run(c.layout);
      for (A_long y = 0; y < 4; ++y) {
        for (A_long x = 0; x < 5; ++x) {
          const PF_PixelFloat out = run.Render(c.layout, quality, 12.5, x, y);
          EXPECT_EQ(out.red, x + c.grid_x) << c.what << " at " << x << ", " << y;
          EXPECT_EQ(out.green, y + c.grid_y) << c.what << " at " << x << ", " << y;
        }
      }
      // The quality picks the suite's sampler once, for every pixel; the input is sampled.
      const bool high = quality == SampleQuality::kHigh;
      EXPECT_EQ(run.probe.area_calls, high ? 20 : 0) << c.what;
      EXPECT_EQ(run.probe.subpixel_calls, high ? 0 : 20) << c.what;
      EXPECT_EQ(run.probe.src, &run.input) << c.what;
    }
  }
}

// The fold ends at the input world's last pixel centre, in layer pixels: 319 half-resolution
// pixels are 638 layer pixels, not the 639 of the layer's own last column, whose place lies
// half a pixel beyond the world's last centre.
TEST(PixelJob, TheFoldEndsAtTheInputWorldsLastPixelCentre) {
  struct Case {
    const char* what;
    Layout layout;
    double max_x, max_y;
  };
  // clang-format off
  const Case cases[] = {
      {"full resolution", {{1, 1}, {1, 1}, {1, 1}, 640, 480, false, 0, 0}, 639, 479},
      {"half resolution", {{1, 2}, {1, 2}, {1, 1}, 320, 240, false, 0, 0}, 638, 478},
      {"pixel aspect 2", {{1, 1}, {1, 1}, {2, 1}, 320, 480, false, 0, 0}, 638, 479},
      {"smart, output origin (100, 50)", {{1, 1}, {1, 1}, {1, 1}, 640, 480, true, 100, 50}, 639, 479},
  };
  // clang-format on
  for (const auto& c : cases) {
    JobRun run(c.layout);
    const PixelScale scale(GridOf(run.in.in_data));
    const RenderGeometry geometry(LayerSizeOf(run.in.in_data), scale, PlacementOf(run.input),
                                  PlacementOf(run.output), c.layout.smart, run.in.maths());
    const PixelJob<PF_PixelFloat> job = MakePixelJob<PF_PixelFloat>(
        run.rig, 0.0, run.in.maths(), HeightFieldView(run.heights.data(), 5, 4, 20), scale,
        geometry, nullptr, &run.input, run.suite, SampleQuality::kDraft, run.flat_places);
    EXPECT_EQ(job.max_x, c.max_x) << c.what;
    EXPECT_EQ(job.max_y, c.max_y) << c.what;
  }
}

// The worked slope (h_left 0, h 0.05, h_up 0.05) displaced by 20 at full resolution moves the
// sample 17.885344 pixels right; at half resolution the slope per layer pixel halves while the
// displacement stays in layer pixels (20 times the normal's 0.706907), and the input grid is half
// as fine.
TEST(PixelJob, DisplacementAndSlopeScaleComeFromTheRendersValues) {
  struct Case {
    const char* what;
    Layout layout;
    double sample_x;
  };
  // clang-format off
  const Case cases[] = {
      {"full resolution", {{1, 1}, {1, 1}, {1, 1}, 640, 480, false, 0, 0}, 1 + 17.885344},
      {"half resolution", {{1, 2}, {1, 2}, {1, 1}, 320, 240, false, 0, 0}, (2 + 20 * 0.706907) / 2},
  };
  // clang-format on
  for (const auto& c : cases) {
    JobRun run(c.layout);
    run.heights[5 + 1] = 0.05f;
    run.heights[1] = 0.05f;
    const PF_PixelFloat out = run.Render(c.layout, SampleQuality::kDraft, 20.0, 1, 1);
    EXPECT_NEAR(out.red, c.sample_x, 1e-4) << c.what;
    EXPECT_EQ(out.green, 1.0f) << c.what;
  }
}

}  // namespace
