// Cost of one Shade call, the lighting of one output pixel, for 1, 4 and 19 lights of each
// type. The lamps hang above a gently rippled 64 x 64 patch so that most pixels take both the
// diffuse and the highlight term, the costly path with its power.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "light/light_rig.h"
#include "support/std_in_data.h"

namespace {

constexpr int kPatch = 64;

struct Pixel {
  Vector3 normal;
  double x;
  double y;
};

std::vector<Pixel> RippledPatch() {
  std::vector<Pixel> pixels;
  pixels.reserve(kPatch * kPatch);
  for (int y = 0; y < kPatch; ++y) {
    for (int x = 0; x < kPatch; ++x) {
      const double gx = 0.3 * std::sin(0.4 * x);
      const double gy = 0.3 * std::cos(0.3 * y);
      const double k = 1.0 / std::sqrt(gx * gx + gy * gy + 1.0);
      pixels.push_back({{-gx * k, -gy * k, k}, static_cast<double>(x), static_cast<double>(y)});
    }
  }
  return pixels;
}

LightDescription Lamp(LightType type, int i) {
  LightDescription d;
  d.type = type;
  d.color = {1.0, 0.8, 0.9, 1.0};
  const double a = 0.3 * i;
  const double h = 0.8;
  const double r = std::sqrt(1.0 - h * h);
  d.direction = {r * std::sin(a), r * std::cos(a), h};
  d.position = {kPatch * 0.5 + 10.0 * std::sin(a), kPatch * 0.5 + 10.0 * std::cos(a), 200.0};
  if (type == LightType::kSpot) {
    // Aimed at the patch's centre with a narrow cone, so most pixels are lit, some lie in the
    // feathered rim and the corners fall outside.
    const Vector3 axis{d.position.x - kPatch * 0.5, d.position.y - kPatch * 0.5, d.position.z};
    const double k = 1.0 / std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    d.direction = {axis.x * k, axis.y * k, axis.z * k};
  }
  d.cone_cos_outer = std::cos(0.15);
  d.cone_cos_inner = std::cos(0.08);
  return d;
}

void ShadeWith(benchmark::State& state, LightType type) {
  testing_support::StdInData in;
  LightRig rig(in.maths(), 0.2, 0.8, 0.6, 0.3, 1.0 / 0.015);
  rig.AddAmbient({1.0, 1.0, 1.0, 1.0});
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    rig.AddLight(Lamp(type, i));
  }
  const std::vector<Pixel> pixels = RippledPatch();
  const ColorArgb source{1.0, 0.6, 0.5, 0.4};
  std::size_t next = 0;
  for (auto _ : state) {
    const Pixel& p = pixels[next];
    benchmark::DoNotOptimize(rig.Shade(source, p.normal, p.x, p.y));
    next = next + 1 == pixels.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ShadeParallel(benchmark::State& state) {
  ShadeWith(state, LightType::kParallel);
}
void BM_ShadePoint(benchmark::State& state) {
  ShadeWith(state, LightType::kPoint);
}
void BM_ShadeSpot(benchmark::State& state) {
  ShadeWith(state, LightType::kSpot);
}

BENCHMARK(BM_ShadeParallel)->Arg(1)->Arg(4)->Arg(19);
BENCHMARK(BM_ShadePoint)->Arg(1)->Arg(4)->Arg(19);
BENCHMARK(BM_ShadeSpot)->Arg(1)->Arg(4)->Arg(19);

}  // namespace
