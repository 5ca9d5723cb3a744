// Cost of the pixel stage alone: the host's iterator running the per-pixel routine over a
// 1920 x 1080 output on the simulated host, for each depth, draft and high quality, on one
// iterator thread and on all cores. The height field is a fixed ripple pattern of the
// amplitude drops leave at the default "Displacement" of 20, so displacements and area
// radii are those of a real frame: either over the whole field (every pixel sloped, as in heavy
// rain) or in a few rings on still water (about one pixel in eight sloped, as at the defaults).
// The rig holds ambient light and one parallel light. No instrument is attached to the host, as
// in a render nobody watches.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "core/pixel_traits.h"
#include "host_calls/command_context.h"
#include "light/light_rig.h"
#include "pixel/pixel_job.h"
#include "render/frame_setup.h"
#include "render/render_driver.h"
#include "simhost/run/host.h"
#include "support/render_call.h"
#include "time_pixel_iteration.h"

namespace {

constexpr A_long kWidth = 1920;
constexpr A_long kHeight = 1080;

// Rings of this radius around these centres, on water that is exactly still.
constexpr double kRingCentres[][2] = {{300, 250}, {1100, 700}, {1600, 300}, {700, 900}};
constexpr double kRingRadius = 150.0;

// The height at distance r from a ring's centre.
double Ripple(double r) {
  return 0.4 * std::sin(r * 0.15) * std::exp(-r / 600);
}

simhost::World RippledField(bool rings_only) {
  simhost::World field(kWidth, kHeight, PF_PixelFormat_ARGB32);
  const A_long pitch = field.rowbytes() / 4;
  auto* heights = reinterpret_cast<float*>(field.def()->data);
  for (A_long y = 0; y < kHeight; ++y) {
    for (A_long x = 0; x < kWidth; ++x) {
      double height = 0.0;
      if (rings_only) {
        for (const auto& centre : kRingCentres) {
          const double r = std::hypot(x - centre[0], y - centre[1]);
          if (r < kRingRadius) {
            height += Ripple(r);
          }
        }
      } else {
        height = Ripple(std::hypot(x - 700.0, y - 400.0));
      }
      heights[y * pitch + x] = static_cast<float>(height);
    }
  }
  return field;
}

template <typename Pixel>
void PixelStage(benchmark::State& state) {
  const bool high_quality = state.range(0) != 0;
  const int threads =
      state.range(1) != 0 ? static_cast<int>(std::thread::hardware_concurrency()) : 1;
  const bool rings_only = state.range(2) != 0;
  simhost::Host host;
  host.settings().layer_width = kWidth;
  host.settings().layer_height = kHeight;
  host.settings().pixel_format = PixelTraits<Pixel>::kPixelFormat;
  host.settings().quality = high_quality ? PF_Quality_HI : PF_Quality_LO;
  host.settings().iterator_threads = threads;
  simhost::World input(kWidth, kHeight, PixelTraits<Pixel>::kPixelFormat);
  input.ForEach<Pixel>([](A_long x, A_long y, Pixel& p) {
    const auto full = static_cast<double>(PixelTraits<Pixel>::kBounded ? 255 : 1);
    p.alpha = static_cast<decltype(p.alpha)>(full);
    p.red = static_cast<decltype(p.red)>(full * ((x / 32 + y / 32) % 2));
    p.green = static_cast<decltype(p.green)>(full * 0.5);
    p.blue = static_cast<decltype(p.blue)>(full * (y % 7) / 7);
  });
  const simhost::World field = RippledField(rings_only);
  testing_support::InRenderCall(
      host,
      [&](CommandContext& context) -> PF_Err {
        // The default "Displacement"; the field stands in for the replay.
        const FrameSetup frame = MakeFrameSetup(context, 1.0, 20.0);
        const auto& samplers = FrameSamplers<Pixel>(context);
        LightRig rig(frame.maths, 0.2, 0.8, 0.6, 0.3, 66.0);
        rig.AddAmbient({1, 1, 1, 1});
        LightDescription light;
        light.type = LightType::kParallel;
        light.color = {1, 1, 1, 1};
        light.direction = {0.5, -0.5, 0.70710678};
        rig.AddLight(light);
        std::vector<PF_Fixed> flat_places;
        const PixelJob<Pixel> job =
            FramePixelJob<Pixel>(context, frame, samplers, rig, *field.def(), flat_places);
        return plinket_bench::TimePixelIteration(state, context, job, frame.quality);
      },
      std::move(input));
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.counters["s_per_pixel"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kWidth * kHeight,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
  state.counters["threads"] = threads;
}

void Arguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"high_quality", "all_cores", "rings_only"});
  for (int rings_only : {0, 1}) {
    for (int high_quality : {0, 1}) {
      for (int all_cores : {0, 1}) {
        b->Args({high_quality, all_cores, rings_only});
      }
    }
  }
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(PixelStage<PF_Pixel8>)->Apply(Arguments);
BENCHMARK(PixelStage<PF_Pixel16>)->Apply(Arguments);
BENCHMARK(PixelStage<PF_PixelFloat>)->Apply(Arguments);

}  // namespace
