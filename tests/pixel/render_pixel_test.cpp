#include "pixel/render_pixel.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "core/pixel_traits.h"
#include "light/light_rig.h"
#include "pixel/displaced_sample.h"
#include "pixel/pixel_job.h"
#include "pixel/surface_normal.h"
#include "support/std_in_data.h"

namespace {

// What the fake samplers saw, reached through the job's effect_ref.
template <typename Pixel>
struct SamplerProbe {
  Pixel writes{};
  // When set, the written pixel holds the sampled position in the input grid instead (float):
  // red = X / 65536, green = Y / 65536.
  bool encode_position = false;
  PF_Err result = PF_Err_NONE;
  int area_calls = 0;
  int subpixel_calls = 0;
  PF_Fixed x = 0, y = 0;
  PF_SampPB block{};
  // When set, every sample is also noted in host_calls.
  bool log_calls = false;
};

// The host calls made, in order, with their arguments' bits: 'r' the square root, 's' a
// sample at (a, b), 'p' the power of a to b.
struct HostCall {
  char kind;
  std::uint64_t a;
  std::uint64_t b;
  bool operator==(const HostCall&) const = default;
};
thread_local std::vector<HostCall> host_calls;

void NoteCall(char kind, double a, double b = 0.0) {
  host_calls.push_back({kind, std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b)});
}

template <typename Pixel>
PF_Err Sample(PF_ProgPtr effect_ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* block, Pixel* dst) {
  auto& probe = *reinterpret_cast<SamplerProbe<Pixel>*>(effect_ref);
  probe.x = x;
  probe.y = y;
  probe.block = *block;
  if (probe.log_calls) {
    host_calls.push_back({'s', static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y)});
  }
  *dst = probe.writes;
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    if (probe.encode_position) {
      *dst = {1.0f, static_cast<float>(x / 65536.0), static_cast<float>(y / 65536.0), 0.5f};
    }
  }
  return probe.result;
}

template <typename Pixel>
PF_Err AreaSample(PF_ProgPtr ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* b, Pixel* dst) {
  ++reinterpret_cast<SamplerProbe<Pixel>*>(ref)->area_calls;
  return Sample(ref, x, y, b, dst);
}

template <typename Pixel>
PF_Err SubpixelSample(PF_ProgPtr ref, PF_Fixed x, PF_Fixed y, const PF_SampPB* b, Pixel* dst) {
  ++reinterpret_cast<SamplerProbe<Pixel>*>(ref)->subpixel_calls;
  return Sample(ref, x, y, b, dst);
}

// A float height field with padded rows whose padding holds 7, so reading past a row's end or
// stepping by the width instead of the pitch shows as a steep slope.
struct HeightField {
  A_long width, height;
  std::vector<float> floats;
  PF_EffectWorld world{};

  HeightField(A_long w, A_long h) : width(w), height(h) {
    const A_long pitch = w + 3;
    floats.assign(static_cast<size_t>(pitch * h), 7.0f);
    for (A_long y = 0; y < h; ++y) {
      for (A_long x = 0; x < w; ++x) {
        At(x, y) = 0.0f;
      }
    }
    world.width = w;
    world.height = h;
    world.rowbytes = pitch * 4;
    world.data = reinterpret_cast<PF_PixelPtr>(floats.data());
  }
  float& At(A_long x, A_long y) { return floats[static_cast<size_t>(y * (width + 3) + x)]; }
};

// A rig whose lit colour shows the normal: parallel lights along +x, +z and +y put Nx into red,
// Nz into green and Ny into blue of a white source.
std::unique_ptr<LightRig> NormalProbeRig(const HostMaths& maths) {
  auto rig = std::make_unique<LightRig>(maths, 0.0, 1.0, 0.0, 0.0, 1.0);
  LightDescription light;
  light.type = LightType::kParallel;
  light.color = {1, 1, 0, 0};
  light.direction = {1, 0, 0};
  rig->AddLight(light);
  light.color = {1, 0, 1, 0};
  light.direction = {0, 0, 1};
  rig->AddLight(light);
  light.color = {1, 0, 0, 1};
  light.direction = {0, 1, 0};
  rig->AddLight(light);
  return rig;
}

// Lit = source times the ambient colour, so the output shows the sample and the conversions.
std::unique_ptr<LightRig> AmbientRig(const HostMaths& maths, ColorArgb ambient = {1, 1, 1, 1}) {
  auto rig = std::make_unique<LightRig>(maths, 1.0, 0.0, 0.0, 0.0, 1.0);
  rig->AddAmbient(ambient);
  return rig;
}

// A job with the quality it was made for, so a test can run the routine of that quality.
template <typename Pixel>
struct QualityJob : PixelJob<Pixel> {
  SampleQuality quality;
  std::vector<PF_Fixed> flat_places;
};

template <typename Pixel>
QualityJob<Pixel> MakeJob(const LightRig& rig, HeightField& field, SamplerProbe<Pixel>& probe,
                          const HostMaths& maths, bool high_quality) {
  QualityJob<Pixel> job{};
  job.rig = &rig;
  job.sqrt = maths.sqrt;
  job.displacement = 20.0;
  job.height_field = HeightFieldView(field.world);
  job.max_x = 639;
  job.max_y = 479;
  job.inverse_scale_x = job.inverse_scale_y = 1;
  job.fixed_scale_x = job.fixed_scale_y = 65536;
  job.slope_scale_x = job.slope_scale_y = -1;
  job.effect_ref = reinterpret_cast<PF_ProgPtr>(&probe);
  job.sample = high_quality ? &AreaSample<Pixel> : &SubpixelSample<Pixel>;
  job.quality = high_quality ? SampleQuality::kHigh : SampleQuality::kDraft;
  job.flat = FlatNormals<Pixel>(rig, maths.sqrt);
  return job;
}

// Renders one pixel with the job as the test has set it: the flat pixels' sampling is worked out
// again from its fields first.
template <typename Pixel>
PF_Err Render(QualityJob<Pixel>& job, A_long x, A_long y, Pixel* out) {
  PixelJob<Pixel>& plain = job;
  PrepareFlatPixels(plain, job.quality, job.flat_places);
  return PixelRoutine<Pixel>(job.quality)(&plain, x, y, nullptr, out);
}

TEST(RenderPixel, NormalFromTheLeftAndUpperNeighbours) {
  testing_support::StdInData in;
  const auto rig = NormalProbeRig(in.maths());
  struct Case {
    const char* what;
    // Heights set before rendering: x, y, h.
    std::vector<std::array<float, 3>> heights;
    A_long x, y;
    double slope_scale;
    Vector3 normal;
  };
  // clang-format off
  const Case cases[] = {
      {"rise from the left", {{1, 1, 0.05f}, {1, 0, 0.05f}}, 1, 1, -1, {0.894267, 0, 0.447134}},
      {"rise from above", {{1, 1, 0.05f}, {0, 1, 0.05f}}, 1, 1, -1, {0, 0.894267, 0.447134}},
      {"flat", {}, 1, 1, -1, {0, 0, 0.99960016}},
      {"no left neighbour at x 0", {{0, 1, 0.05f}, {0, 0, 0.05f}}, 0, 1, -1, {0, 0, 0.99960016}},
      {"no upper neighbour at y 0", {{1, 0, 0.05f}, {0, 0, 0.05f}}, 1, 0, -1, {0, 0, 0.99960016}},
      {"last column and row", {{2, 2, 0.05f}}, 2, 2, -1, {0.666578, 0.666578, 0.333289}},
      {"half resolution halves the slope", {{1, 1, 0.05f}, {1, 0, 0.05f}}, 1, 1, -0.5, {0.706907, 0, 0.706907}},
  };
  // clang-format on
  for (const auto& c : cases) {
    HeightField field(3, 3);
    for (const auto& h : c.heights) {
      field.At(static_cast<A_long>(h[0]), static_cast<A_long>(h[1])) = h[2];
    }
    SamplerProbe<PF_PixelFloat> probe;
    probe.writes = {1, 1, 1, 1};
    auto job = MakeJob(*rig, field, probe, in.maths(), false);
    job.slope_scale_x = job.slope_scale_y = c.slope_scale;
    PF_PixelFloat out{};
    ASSERT_EQ(Render(job, c.x, c.y, &out), PF_Err_NONE);
    EXPECT_NEAR(out.red, c.normal.x, 1e-6) << c.what;
    EXPECT_NEAR(out.blue, c.normal.y, 1e-6) << c.what;
    EXPECT_NEAR(out.green, c.normal.z, 1e-6) << c.what;
  }
}

// The host promises neither aligned rows nor a pitch that is a multiple of 4: the heights of a
// field whose rows start at odd addresses, one pitch of 3 x 4 + 3 bytes apart, padded with 7s,
// give the normal of the same heights in an aligned field.
TEST(RenderPixel, UnalignedRowsGiveTheNormalOfAlignedOnes) {
  testing_support::StdInData in;
  const auto rig = NormalProbeRig(in.maths());
  constexpr A_long kPitch = 3 * 4 + 3;
  std::vector<unsigned char> bytes(1 + 3 * kPitch, 0);
  unsigned char* const start = bytes.data() + 1;
  for (A_long y = 0; y < 3; ++y) {
    const float seven = 7.0f;
    std::memcpy(start + y * kPitch + 12, &seven, 3);
  }
  const float h = 0.05f;
  std::memcpy(start + 2 * kPitch + 2 * 4, &h, sizeof h);
  HeightField aligned(3, 3);
  aligned.At(2, 2) = h;
  for (HeightField* field : {&aligned, static_cast<HeightField*>(nullptr)}) {
    SamplerProbe<PF_PixelFloat> probe;
    probe.writes = {1, 1, 1, 1};
    auto job = MakeJob(*rig, aligned, probe, in.maths(), false);
    if (field == nullptr) {
      job.height_field = HeightFieldView(start, 3, 3, kPitch);
    }
    PF_PixelFloat out{};
    ASSERT_EQ(Render(job, 2, 2, &out), PF_Err_NONE);
    EXPECT_NEAR(out.red, 0.666578, 1e-6);
    EXPECT_NEAR(out.blue, 0.666578, 1e-6);
    EXPECT_NEAR(out.green, 0.333289, 1e-6);
  }
}

// The worked slope: h_left 0, h 0.05, h_up 0.05 at full resolution, "Displacement" 20.
void SetWorkedSlope(HeightField& field) {
  field.At(1, 1) = 0.05f;
  field.At(1, 0) = 0.05f;
}

TEST(RenderPixel, HighQualityAreaSamplesAlongTheSlope) {
  testing_support::StdInData in;
  const auto rig = AmbientRig(in.maths());
  HeightField field(3, 3);
  SetWorkedSlope(field);
  SamplerProbe<PF_PixelFloat> probe;
  auto job = MakeJob(*rig, field, probe, in.maths(), true);
  PF_PixelFloat out{};
  ASSERT_EQ(Render(job, 1, 1, &out), PF_Err_NONE);
  EXPECT_EQ(probe.area_calls, 1);
  EXPECT_EQ(probe.subpixel_calls, 0);
  EXPECT_EQ(probe.block.x_radius, 325801);
  EXPECT_EQ(probe.block.y_radius, 32768);
  EXPECT_EQ(probe.block.area, 651600);
  // dx about 17.8853 and rx about 4.47134: the fold moves the position rx further right.
  EXPECT_NEAR(probe.x / 65536.0, 1 + 17.885344 + 4.471336, 1e-4);
  EXPECT_EQ(probe.y, 1 << 16);
}

TEST(RenderPixel, DraftSubpixelSamplesWithTheTemplatesZeroRadii) {
  testing_support::StdInData in;
  const auto rig = AmbientRig(in.maths());
  HeightField field(3, 3);
  SetWorkedSlope(field);
  SamplerProbe<PF_PixelFloat> probe;
  auto job = MakeJob(*rig, field, probe, in.maths(), false);
  job.sample_template.samp_behave = 5;
  PF_PixelFloat out{};
  ASSERT_EQ(Render(job, 1, 1, &out), PF_Err_NONE);
  EXPECT_EQ(probe.subpixel_calls, 1);
  EXPECT_EQ(probe.area_calls, 0);
  EXPECT_EQ(probe.block.x_radius, 0);
  EXPECT_EQ(probe.block.y_radius, 0);
  EXPECT_EQ(probe.block.area, 0);
  EXPECT_EQ(probe.block.samp_behave, 5);
  EXPECT_NEAR(probe.x / 65536.0, 1 + 17.885344, 1e-4);
  EXPECT_EQ(probe.y, 1 << 16);
}

TEST(RenderPixel, BoxRadiiAreaAndTheirLimit) {
  testing_support::StdInData in;
  const auto rig = AmbientRig(in.maths());
  struct Case {
    const char* what;
    bool diagonal;
    double displacement;
    double fixed_scale;
    PF_Fixed x_radius, y_radius, area;
  };
  // clang-format off
  const Case cases[] = {
      // One and a half pixels each way: nine pixels, a product that needs 64 bits.
      {"diagonal, rx = ry = 1", true, 6.0008, 65536, 98304, 98304, 589824},
      {"limited to 64", false, 1000, 65536, 64 * 65536 + 32768, 32768, 8454144},
      {"limited to 64 at half resolution", false, 1000, 32768, 64 * 32768 + 32768, 32768, ((int64_t{64 * 32768 + 32768} * 32768) >> 16) * 4},
      {"flat field: half a pixel", false, 0, 65536, 32768, 32768, 65536},
  };
  // clang-format on
  for (const auto& c : cases) {
    HeightField field(3, 3);
    field.At(1, 1) = 0.05f;
    field.At(1, 0) = c.diagonal ? 0.0f : 0.05f;
    SamplerProbe<PF_PixelFloat> probe;
    auto job = MakeJob(*rig, field, probe, in.maths(), true);
    job.displacement = c.displacement;
    job.fixed_scale_x = job.fixed_scale_y = c.fixed_scale;
    PF_PixelFloat out{};
    ASSERT_EQ(Render(job, 1, 1, &out), PF_Err_NONE);
    EXPECT_EQ(probe.block.x_radius, c.x_radius) << c.what;
    EXPECT_EQ(probe.block.y_radius, c.y_radius) << c.what;
    EXPECT_EQ(probe.block.area, c.area) << c.what;
  }
}

TEST(RenderPixel, FoldsPerQualityBranch) {
  testing_support::StdInData in;
  const auto rig = AmbientRig(in.maths());
  struct Case {
    const char* what;
    bool high_quality;
    double pixel_offset_x;
    double max_x;
    double folded_x;
  };
  // sample_x = 1 + offset + 17.885344; rx = 4.471336.
  const Case cases[] = {
      {"draft, mirrored at 0", false, -30, 639, 11.114656},
      {"area, mirrored at 0 and moved by rx", true, -30, 639, 11.114656 + 4.471336},
      {"draft, narrow layer", false, 0, 6, 6 - 0.885344},
      {"area, layer narrower than the box folds about its middle", true, 0, 6, 3.885344},
  };
  for (const auto& c : cases) {
    HeightField field(3, 3);
    SetWorkedSlope(field);
    SamplerProbe<PF_PixelFloat> probe;
    auto job = MakeJob(*rig, field, probe, in.maths(), c.high_quality);
    job.pixel_offset_x = c.pixel_offset_x;
    job.max_x = c.max_x;
    PF_PixelFloat out{};
    ASSERT_EQ(Render(job, 1, 1, &out), PF_Err_NONE);
    EXPECT_NEAR(probe.x / 65536.0, c.folded_x, 1e-4) << c.what;
  }
}

// Output pixels inverse_x by inverse_y layer pixels large, placed on the input world by the offset.
template <typename Pixel>
void LayOut(PixelJob<Pixel>& job, double inverse_x, double inverse_y, double offset_x,
            double offset_y) {
  job.inverse_scale_x = inverse_x;
  job.inverse_scale_y = inverse_y;
  job.fixed_scale_x = 65536 / inverse_x;
  job.fixed_scale_y = 65536 / inverse_y;
  job.slope_scale_x = -1 / inverse_x;
  job.slope_scale_y = -1 / inverse_y;
  job.pixel_offset_x = offset_x;
  job.pixel_offset_y = offset_y;
}

TEST(RenderPixel, FlatFieldSamplesEveryPixelWhereItLies) {
  testing_support::StdInData in;
  const auto rig = AmbientRig(in.maths());
  struct Case {
    const char* what;
    double inverse_x, inverse_y, offset_x, offset_y;
    // The sampled position in the input grid of pixel (x, y): (x + grid_x, y + grid_y).
    double grid_x, grid_y;
  };
  const Case cases[] = {
      {"full resolution", 1, 1, 0, 0, 0, 0},
      {"half resolution", 2, 2, 0, 0, 0, 0},
      {"pixel aspect 2", 2, 1, 0, 0, 0, 0},
      {"smart output origin (100, 50)", 1, 1, 100, 50, 100, 50},
      {"smart at half resolution", 2, 2, 100, 50, 50, 25},
  };
  for (bool high_quality : {false, true}) {
    for (const auto& c : cases) {
      HeightField field(5, 4);
      SamplerProbe<PF_PixelFloat> probe;
      probe.encode_position = true;
      auto job = MakeJob(*rig, field, probe, in.maths(), high_quality);
      LayOut(job, c.inverse_x, c.inverse_y, c.offset_x, c.offset_y);
      for (A_long y = 0; y < 4; ++y) {
        for (A_long x = 0; x < 5; ++x) {
          PF_PixelFloat out{};
          ASSERT_EQ(Render(job, x, y, &out), PF_Err_NONE);
          EXPECT_EQ(out.red, x + c.grid_x) << c.what << " at " << x << ", " << y;
          EXPECT_EQ(out.green, y + c.grid_y) << c.what << " at " << x << ", " << y;
        }
      }
    }
  }
}

// Where the output pixels lie on the input and how far the fold reaches: layers that fold at
// both edges, that are too narrow to fold or have no width, and positions 16.16 cannot carry.
struct Layout {
  const char* what;
  double inverse_x, inverse_y, offset_x, offset_y, max_x, max_y;
};
// clang-format off
constexpr Layout kLayouts[] = {
    {"full resolution", 1, 1, 0, 0, 639, 479},
    {"folded at both edges of a narrow layer", 1, 1, -1.5, 1, 1.75, 1.5},
    {"half resolution, pixel aspect 2", 4, 2, 0.5, -3, 5, 3},
    {"a layer too narrow to fold, one without width", 1, 1, 0, 0, 1e-300, 0},
    {"just inside 16.16", 1, 1, 32760, 0, 32767.99, 479},
    {"just inside 16.16 with the largest box", 1, 1, 32690, 0, 32700, 479},
    {"beyond 16.16", 1, 1, 40000, -40000, 100000, 100000},
};
// clang-format on

template <typename Pixel>
void LayOut(PixelJob<Pixel>& job, const Layout& layout) {
  LayOut(job, layout.inverse_x, layout.inverse_y, layout.offset_x, layout.offset_y);
  job.max_x = layout.max_x;
  job.max_y = layout.max_y;
}

// The full computation of pixel (x, y) of the field: its normal through the host's
// square root, its position in layer pixels, and where the displacement along the normal,
// folded, has it sample.
struct FullPixel {
  Vector3 normal;
  double light_x, light_y;
  DisplacedSample sample;
};

template <typename Pixel>
FullPixel FullPixelOf(const QualityJob<Pixel>& job, HeightField& field, const HostMaths& maths,
                      A_long x, A_long y) {
  FullPixel full{};
  const double h = field.At(x, y);
  const double gx = ((x == 0 ? h : field.At(x - 1, y)) - h) * job.slope_scale_x;
  const double gy = ((y == 0 ? h : field.At(x, y - 1)) - h) * job.slope_scale_y;
  full.normal = ScaledNormal(gx, gy, NormalScale(gx, gy, maths.sqrt));
  full.light_x = x * job.inverse_scale_x;
  full.light_y = y * job.inverse_scale_y;
  const double px = full.light_x + job.pixel_offset_x;
  const double py = full.light_y + job.pixel_offset_y;
  const double dx = job.displacement * full.normal.x;
  const double dy = job.displacement * full.normal.y;
  full.sample = job.quality == SampleQuality::kHigh
                    ? SampleOf<SampleQuality::kHigh>(job, px, py, dx, dy)
                    : SampleOf<SampleQuality::kDraft>(job, px, py, dx, dy);
  return full;
}

// A flat pixel's displacement is a zero of either sign, or NaN when "Displacement" is not
// finite: whatever the signs of the heights' zeros and of the displacement, a flat pixel is
// sampled where it lies with a box of half a pixel, and a NaN displacement clamps to the corner
// with no box. Its position and box, worked out once a render, have the bits of the full
// computation (the normal through the square root, the displacement along it, the fold) for
// every layout, folds at both edges, layers too narrow to fold and positions 16.16 cannot carry
// included.
TEST(RenderPixel, FlatPixelsOfAnySignedZeroAndDisplacementSampleAsComputedInFull) {
  testing_support::StdInData in;
  const auto rig = AmbientRig(in.maths());
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double displacements[] = {
      20, -20, 0.0, -0.0, kInf, -kInf, std::numeric_limits<double>::quiet_NaN()};
  HeightField field(3, 3);
  field.At(1, 0) = -0.0f;
  field.At(0, 1) = -0.0f;
  field.At(2, 2) = -0.0f;
  for (const bool high_quality : {false, true}) {
    for (const Layout& layout : kLayouts) {
      for (const double displacement : displacements) {
        SamplerProbe<PF_PixelFloat> probe;
        auto job = MakeJob(*rig, field, probe, in.maths(), high_quality);
        job.displacement = displacement;
        LayOut(job, layout);
        for (A_long y = 0; y < 3; ++y) {
          for (A_long x = 0; x < 3; ++x) {
            PF_PixelFloat out{};
            ASSERT_EQ(Render(job, x, y, &out), PF_Err_NONE);
            const auto where = ::testing::Message()
                               << (high_quality ? "area, " : "subpixel, ") << layout.what
                               << ", displacement " << displacement << " at " << x << ", " << y;
            const DisplacedSample full = FullPixelOf(job, field, in.maths(), x, y).sample;
            EXPECT_EQ(probe.x, full.x) << where;
            EXPECT_EQ(probe.y, full.y) << where;
            EXPECT_EQ(probe.block.x_radius, full.x_radius) << where;
            EXPECT_EQ(probe.block.y_radius, full.y_radius) << where;
            EXPECT_EQ(probe.block.area, full.area) << where;
            if (layout.max_x == 639) {
              const bool finite = std::isfinite(displacement);
              EXPECT_EQ(probe.x, finite ? x << 16 : 0) << where;
              EXPECT_EQ(probe.y, finite ? y << 16 : 0) << where;
              if (high_quality) {
                EXPECT_EQ(probe.block.x_radius, finite ? 32768 : 0) << where;
                EXPECT_EQ(probe.block.area, finite ? 65536 : 0) << where;
              }
            }
          }
        }
      }
    }
  }
}

TEST(RenderPixel, LightsSeeThePixelInTheOutputWorldsFrame) {
  testing_support::StdInData in;
  // A spot straight above (4, 2) whose narrow cone lights only the point under it.
  auto rig = std::make_unique<LightRig>(in.maths(), 0.0, 1.0, 0.0, 0.0, 1.0);
  LightDescription spot;
  spot.type = LightType::kSpot;
  spot.color = {1, 1, 1, 1};
  spot.direction = {0, 0, 1};
  spot.position = {4, 2, 1};
  spot.cone_cos_outer = 0.99;
  spot.cone_cos_inner = 0.999;
  rig->AddLight(spot);
  HeightField field(6, 4);
  SamplerProbe<PF_PixelFloat> probe;
  probe.writes = {1, 1, 1, 1};
  auto job = MakeJob(*rig, field, probe, in.maths(), false);
  // Two layer pixels per column, and an input world placed elsewhere: the light stays over
  // column 2 of the output.
  job.inverse_scale_x = 2;
  job.fixed_scale_x = 32768;
  job.slope_scale_x = -0.5;
  job.pixel_offset_x = 100;
  job.pixel_offset_y = 50;
  for (A_long y = 0; y < 4; ++y) {
    for (A_long x = 0; x < 6; ++x) {
      PF_PixelFloat out{};
      ASSERT_EQ(Render(job, x, y, &out), PF_Err_NONE);
      if (x == 2 && y == 2) {
        EXPECT_GT(out.red, 0.99f);
      } else {
        EXPECT_EQ(out.red, 0.0f) << x << ", " << y;
      }
    }
  }
}

template <typename Pixel>
class RenderPixelDepth : public ::testing::Test {};
using Depths = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(RenderPixelDepth, Depths);

template <typename Pixel>
struct DepthCase {
  Pixel sampled;
  ColorArgb ambient;
  Pixel written;
};

template <typename Pixel>
std::vector<DepthCase<Pixel>> ConversionCases();
template <>
std::vector<DepthCase<PF_Pixel8>> ConversionCases() {
  // Alpha 33 would come back as 32 through the conversions: it must not take that road.
  return {{{33, 255, 255, 255}, {0, 0.5, 1.2, -0.1}, {33, 127, 255, 0}},
          {{255, 100, 0, 255}, {0, 1, 1, 1}, {255, 100, 0, 255}}};
}
template <>
std::vector<DepthCase<PF_Pixel16>> ConversionCases() {
  return {{{12345, 32768, 32768, 32768}, {0, 0.5, 1.0, 2.0}, {12345, 16384, 32768, 32768}},
          {{32768, 1000, 0, 32768}, {0, 1, 1, -1}, {32768, 1000, 0, 0}}};
}
template <>
std::vector<DepthCase<PF_PixelFloat>> ConversionCases() {
  return {{{2.5f, 1, 1, 1}, {0, 1.7, -0.2, 1}, {2.5f, 1.7f, -0.2f, 1}},
          {{-0.5f, 0.25f, 3, 0}, {0, 2, 1, 1}, {-0.5f, 0.5f, 3, 0}}};
}

TYPED_TEST(RenderPixelDepth, ChannelsConvertAndAlphaStaysAsSampled) {
  testing_support::StdInData in;
  for (const auto& c : ConversionCases<TypeParam>()) {
    const auto rig = AmbientRig(in.maths(), c.ambient);
    HeightField field(2, 2);
    SamplerProbe<TypeParam> probe;
    probe.writes = c.sampled;
    auto job = MakeJob(*rig, field, probe, in.maths(), false);
    TypeParam out{};
    ASSERT_EQ(Render(job, 1, 1, &out), PF_Err_NONE);
    EXPECT_EQ(out.alpha, c.written.alpha);
    EXPECT_EQ(out.red, c.written.red);
    EXPECT_EQ(out.green, c.written.green);
    EXPECT_EQ(out.blue, c.written.blue);
  }
}

template <typename Pixel>
typename PixelTraits<Pixel>::Channel FullChannel() {
  return static_cast<typename PixelTraits<Pixel>::Channel>(PixelTraits<Pixel>::kChannelMax);
}

TYPED_TEST(RenderPixelDepth, SamplerErrorIsReturnedAndThePixelStillLit) {
  testing_support::StdInData in;
  const auto rig = AmbientRig(in.maths(), {0, 0.5, 0.5, 0.5});
  HeightField field(2, 2);
  SamplerProbe<TypeParam> probe;
  const auto max = FullChannel<TypeParam>();
  probe.writes = TypeParam{max, max, max, max};
  probe.result = PF_Err_INTERNAL_STRUCT_DAMAGED;
  for (bool high_quality : {false, true}) {
    auto job = MakeJob(*rig, field, probe, in.maths(), high_quality);
    TypeParam out{};
    EXPECT_EQ(Render(job, 0, 0, &out), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(out.alpha, max);
    EXPECT_EQ(out.red, PixelTraits<TypeParam>::FromUnit(PixelTraits<TypeParam>::ToUnit(max) * 0.5));
    EXPECT_LT(out.green, max);
  }
}

// Rigs for the sloped pixels' shading: a lone parallel light with a highlight and a negative
// channel, one from below the surface (no term at all), a parallel light with a lamp, no light.
std::vector<std::unique_ptr<LightRig>> SlopedRigs(const HostMaths& maths) {
  std::vector<std::unique_ptr<LightRig>> rigs;
  LightDescription tilted;
  tilted.color = {1, 1, 0.5, -0.3};
  tilted.direction = {0.3, 0.4, 0.8660254};
  LightDescription below = tilted;
  below.direction = {0, 0, -1};
  LightDescription lamp;
  lamp.type = LightType::kPoint;
  lamp.color = {1, 0.2, 0.9, 0.6};
  lamp.position = {2, 1, 3};
  for (const auto& lights :
       std::vector<std::vector<LightDescription>>{{tilted}, {below}, {tilted, lamp}, {}}) {
    auto rig = std::make_unique<LightRig>(maths, 0.2, 0.8, 0.6, 0.3, 20);
    rig->AddAmbient({1, 0.9, 0.8, 0.7});
    for (const LightDescription& light : lights) {
      rig->AddLight(light);
    }
    rigs.push_back(std::move(rig));
  }
  return rigs;
}

// Every sloped pixel (all but the corner), gentle, steep, NaN, folded into far tiles or
// beyond 16.16, samples where and with the box the full computation gives (the normal through the
// host's square root, the displacement along it, the fold), is lit by the rig's Shade of what the
// sampler wrote, and makes the host calls of that computation in its order with the same arguments.
TYPED_TEST(RenderPixelDepth, SlopedPixelsSampleAndShadeAsComputedInFull) {
  using Traits = PixelTraits<TypeParam>;
  testing_support::StdInData in;
  in.utils.ansi.sqrt = [](double v) {
    NoteCall('r', v);
    return std::sqrt(v);
  };
  in.utils.ansi.pow = [](double x, double y) {
    NoteCall('p', x, y);
    return std::pow(x, y);
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // clang-format off
  const float heights[3][4] = {{0, 0.05f, -0.3f, 2},
                               {0.001f, 0, 1e-7f, -5},
                               {0.4f, -0.02f, 0.7f, nan}};
  // clang-format on
  HeightField field(4, 3);
  for (A_long y = 0; y < 3; ++y) {
    for (A_long x = 0; x < 4; ++x) {
      field.At(x, y) = heights[y][x];
    }
  }
  const auto max = static_cast<double>(FullChannel<TypeParam>());
  using Channel = typename Traits::Channel;
  SamplerProbe<TypeParam> probe;
  probe.writes = {static_cast<Channel>(max * 0.9), static_cast<Channel>(max * 0.8),
                  static_cast<Channel>(max * 0.3), static_cast<Channel>(max * 0.05)};
  probe.log_calls = true;
  for (const auto& rig : SlopedRigs(in.maths())) {
    for (const bool high_quality : {false, true}) {
      for (const Layout& layout : kLayouts) {
        for (const double displacement : {20.0, -150.0, 1e6}) {
          auto job = MakeJob(*rig, field, probe, in.maths(), high_quality);
          job.displacement = displacement;
          LayOut(job, layout);
          for (A_long y = 0; y < 3; ++y) {
            for (A_long x = 0; x < 4; ++x) {
              if (x == 0 && y == 0) {
                continue;
              }
              const auto where = ::testing::Message()
                                 << rig->light_count() << " lights, "
                                 << (high_quality ? "area, " : "subpixel, ") << layout.what
                                 << ", displacement " << displacement << " at " << x << ", " << y;
              host_calls.clear();
              TypeParam out{};
              ASSERT_EQ(Render(job, x, y, &out), PF_Err_NONE);
              const std::vector<HostCall> made = std::move(host_calls);

              host_calls.clear();
              const FullPixel pixel = FullPixelOf(job, field, in.maths(), x, y);
              const DisplacedSample& full = pixel.sample;
              host_calls.push_back(
                  {'s', static_cast<std::uint64_t>(full.x), static_cast<std::uint64_t>(full.y)});
              const TypeParam& s = probe.writes;
              const ColorArgb lit = rig->Shade({Traits::ToUnit(s.alpha), Traits::ToUnit(s.red),
                                                Traits::ToUnit(s.green), Traits::ToUnit(s.blue)},
                                               pixel.normal, pixel.light_x, pixel.light_y);
              const TypeParam expected{s.alpha, Traits::FromUnit(lit.red),
                                       Traits::FromUnit(lit.green), Traits::FromUnit(lit.blue)};

              EXPECT_EQ(probe.x, full.x) << where;
              EXPECT_EQ(probe.y, full.y) << where;
              EXPECT_EQ(probe.block.x_radius, full.x_radius) << where;
              EXPECT_EQ(probe.block.y_radius, full.y_radius) << where;
              EXPECT_EQ(probe.block.area, full.area) << where;
              EXPECT_EQ(std::memcmp(&out, &expected, sizeof out), 0) << where;
              EXPECT_TRUE(made == host_calls) << where;
            }
          }
        }
      }
    }
  }
}

std::atomic<int> sqrt_calls{0};

// The flat pixels share the one square root taken when the job is made; each sloped pixel takes
// its own. Every pixel is sampled once.
TEST(RenderPixel, OneHostSquareRootPerSlopedPixelAndOneSamplePerPixel) {
  testing_support::StdInData in;
  in.utils.ansi.sqrt = [](double v) {
    sqrt_calls.fetch_add(1);
    return std::sqrt(v);
  };
  const auto rig = AmbientRig(in.maths());
  HeightField field(4, 3);
  // Sloped: (2, 1) itself, (3, 1) to its right and (2, 2) below it; -0 is as flat as +0.
  field.At(2, 1) = 0.3f;
  field.At(0, 2) = -0.0f;
  SamplerProbe<PF_Pixel16> probe;
  for (bool high_quality : {false, true}) {
    sqrt_calls = 0;
    probe.area_calls = probe.subpixel_calls = 0;
    auto job = MakeJob(*rig, field, probe, in.maths(), high_quality);
    EXPECT_EQ(sqrt_calls.load(), 1);
    sqrt_calls = 0;
    for (A_long y = 0; y < 3; ++y) {
      for (A_long x = 0; x < 4; ++x) {
        PF_Pixel16 out{};
        Render(job, x, y, &out);
      }
    }
    EXPECT_EQ(sqrt_calls.load(), 3);
    EXPECT_EQ(probe.area_calls + probe.subpixel_calls, 12);
    EXPECT_EQ(high_quality ? probe.area_calls : probe.subpixel_calls, 12);
  }
}

}  // namespace

namespace {

// A position beyond what 16.16 can carry (a layer about 33000 pixels wide or more) saturates at
// the largest 16.16 value instead of an undefined conversion, in both branches, and the radius
// of a box that large saturates the same way.
TEST(RenderPixel, PositionsAndRadiiBeyondSixteenSixteenSaturate) {
  testing_support::StdInData in;
  const auto rig = AmbientRig(in.maths());
  // A rise from the upper neighbour, so the box has a vertical radius.
  HeightField field(2, 2);
  field.At(1, 0) = 0.05f;
  SamplerProbe<PF_PixelFloat> probe;
  for (bool high_quality : {false, true}) {
    SCOPED_TRACE(high_quality ? "area" : "subpixel");
    auto job = MakeJob(*rig, field, probe, in.maths(), high_quality);
    job.max_x = 100000;
    job.pixel_offset_x = 40000;
    job.fixed_scale_y = 1e12;
    job.max_y = 1e-3;
    PF_PixelFloat out{};
    Render(job, 1, 1, &out);
    EXPECT_EQ(probe.x, INT32_MAX);
    if (high_quality) {
      EXPECT_EQ(probe.block.y_radius, INT32_MAX);
    }
  }
}

}  // namespace
