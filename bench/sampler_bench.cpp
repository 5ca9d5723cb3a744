// Cost of one call of the host's sampler, through the suite entry as the effect calls it, with
// the call log off and no fault armed, on a 1920 x 1080 layer of each depth:
//
//   centres    every position on a pixel centre, as a flat surface samples (one tap);
//   displaced  positions a few pixels off their centre with fractions of many bits, as a rippled
//              surface samples (four taps inside the layer; area boxes of a few pixels);
//   edges      positions along the layer's border, half of their taps outside it.
//
// The area sampler gets the radii the effect asks for: half a pixel on a centre, a quarter of the
// displacement plus half a pixel elsewhere. Positions are visited in rows, as the pixel iterator
// visits them. per_sample is the time of one call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/pixel_traits.h"
#include "hostapi/pf_entry.h"
#include "simhost/pixels/world.h"
#include "simhost/run/host.h"

namespace {

constexpr A_long kWidth = 1920;
constexpr A_long kHeight = 1080;
constexpr PF_Fixed kHalfPixel = 32768;

struct Position {
  PF_Fixed x, y, x_radius, y_radius;
};

enum class Pattern { kCentres, kDisplaced, kEdges };
enum class Entry { kSubpixel, kArea };

// Displacements with the irregular low bits of a real surface's, within +-4 pixels.
double Offset(int x, int y, double phase) {
  return 4.0 * std::sin(0.173 * x + 0.291 * y + phase);
}

PF_Fixed Fixed(double v) {
  return static_cast<PF_Fixed>(v * 65536.0);
}

std::vector<Position> Positions(Pattern pattern) {
  std::vector<Position> positions;
  if (pattern == Pattern::kEdges) {
    // Around the border, a pixel inside and a pixel outside it.
    for (int x = -1; x <= kWidth; ++x) {
      for (double y : {-0.4, 0.3, kHeight - 1.3, kHeight - 0.6}) {
        positions.push_back({Fixed(x + 0.37), Fixed(y), kHalfPixel + 20000, kHalfPixel + 9000});
      }
    }
    for (int y = -1; y <= kHeight; ++y) {
      for (double x : {-0.4, 0.3, kWidth - 1.3, kWidth - 0.6}) {
        positions.push_back({Fixed(x), Fixed(y + 0.61), kHalfPixel + 9000, kHalfPixel + 20000});
      }
    }
    return positions;
  }
  // A band of rows from the middle of the layer.
  for (int y = 500; y < 564; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (pattern == Pattern::kCentres) {
        positions.push_back({x * 65536, y * 65536, kHalfPixel, kHalfPixel});
      } else {
        const double dx = Offset(x, y, 0.0);
        const double dy = Offset(y, x, 1.0);
        const double sx = std::fabs(x + dx - 2.0);
        const double sy = y + dy;
        positions.push_back({Fixed(sx), Fixed(sy), Fixed(std::fabs(dx) * 0.25) + kHalfPixel,
                             Fixed(std::fabs(dy) * 0.25) + kHalfPixel});
      }
    }
  }
  return positions;
}

// A layer whose neighbours differ, so no blend is trivially the pixel itself.
template <typename Pixel>
simhost::World Layer() {
  simhost::World world(kWidth, kHeight, PixelTraits<Pixel>::kPixelFormat);
  world.ForEach<Pixel>([](A_long x, A_long y, Pixel& p) {
    using Channel = decltype(p.red);
    p.alpha = static_cast<Channel>(200 + (x & 31));
    p.red = static_cast<Channel>((x * 7) ^ (y * 3));
    p.green = static_cast<Channel>((x + y) % 64);
    p.blue = static_cast<Channel>((x * y) >> 6);
  });
  return world;
}

template <typename Pixel>
void SamplerBench(benchmark::State& state, Entry entry, Pattern pattern) {
  simhost::Host host;
  simhost::World layer = Layer<Pixel>();
  const std::vector<Position> positions = Positions(pattern);
  auto call = host.NewCall(PF_Cmd_RENDER);
  host.Run(*call, [&](simhost::Call& c) -> PF_Err {
    using Traits = PixelTraits<Pixel>;
    const void* table = nullptr;
    SPBasicSuite* basic = c.in_data.pica_basicP;
    if (basic->AcquireSuite(Traits::kSamplingSuiteName, kPFSamplingSuiteVersion1, &table) != 0) {
      state.SkipWithError("no sampling suite");
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    const auto& suite = *static_cast<const typename Traits::SamplingSuite*>(table);
    const auto sample =
        suite.*(entry == Entry::kSubpixel ? Traits::kSubpixelSample : Traits::kAreaSample);
    PF_SampPB block{};
    block.src = layer.def();
    Pixel out{};
    for (auto _ : state) {
      for (const Position& p : positions) {
        block.x_radius = p.x_radius;
        block.y_radius = p.y_radius;
        sample(c.effect_ref(), p.x, p.y, &block, &out);
        benchmark::DoNotOptimize(out);
      }
    }
    state.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(positions.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    return basic->ReleaseSuite(Traits::kSamplingSuiteName, kPFSamplingSuiteVersion1);
  });
}

template <typename Pixel>
void Register(const char* depth) {
  for (Entry entry : {Entry::kSubpixel, Entry::kArea}) {
    for (Pattern pattern : {Pattern::kCentres, Pattern::kDisplaced, Pattern::kEdges}) {
      const std::string name = std::string("Sampler/") +
                               (entry == Entry::kSubpixel ? "subpixel" : "area") + "/" + depth +
                               "/" +
                               (pattern == Pattern::kCentres     ? "centres"
                                : pattern == Pattern::kDisplaced ? "displaced"
                                                                 : "edges");
      benchmark::RegisterBenchmark(name.c_str(), SamplerBench<Pixel>, entry, pattern)
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

const int kRegistered = [] {
  Register<PF_Pixel8>("8bit");
  Register<PF_Pixel16>("16bit");
  Register<PF_PixelFloat>("float");
  return 0;
}();

}  // namespace
