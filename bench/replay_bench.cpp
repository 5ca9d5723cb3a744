// Cost of rebuilding one frame's water surface: the drop replay into a 1920 x 1080 field at 30
// frames per second, at the effect's defaults and with a heavy rain of long-lived, wide rings.
// Alongside the time, the pixels the ring kernel visits (the clipped bounding boxes of the
// rings, recounted here from the same drops) and those inside the fronts, which pay a host root
// and sine each, show that the cost follows the ring areas.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/frame_timing.h"
#include "core/render_geometry.h"
#include "core/truncation.h"
#include "host_calls/command_context.h"
#include "host_calls/scratch_world.h"
#include "render/frame_setup.h"
#include "render/height_field.h"
#include "render/render_driver.h"
#include "ripple/drop_replay.h"
#include "ripple/frame_drops.h"
#include "simhost/run/host.h"
#include "support/effect_host.h"
#include "support/render_call.h"
#include "support/replay_host.h"

namespace {

struct Rain {
  double drip_rate;
  double longevity_seconds;
  double spreading;
  // The host iterator's threads that add the rings.
  int threads;
};

struct Visits {
  int64_t drops = 0;
  int64_t pixels = 0;
  // Of those, the pixels strictly inside a front: one root and one sine each.
  int64_t inside = 0;
};

struct Clipped {
  A_long first = 0;
  A_long last = -1;
  int64_t Count() const { return static_cast<int64_t>(last) - first + 1; }
};

Clipped ClippedSpan(double centre, double reach, A_long size) {
  Clipped span;
  const A_long first = TruncateToLong(centre - reach);
  const A_long last = TruncateToLong(centre + reach + 1.0);
  if (first > size - 1 || last < 0) {
    return span;
  }
  span.first = first < 0 ? 0 : first;
  span.last = last > size - 1 ? size - 1 : last;
  return span;
}

int64_t InsideCount(const Drop& drop, const Clipped& columns, const Clipped& rows) {
  int64_t inside = 0;
  const double radius_squared = drop.radius * drop.radius;
  for (A_long y = rows.first; y <= rows.last; ++y) {
    const double dy = drop.centre.y - static_cast<double>(y);
    for (A_long x = columns.first; x <= columns.last; ++x) {
      const double dx = drop.centre.x - static_cast<double>(x);
      inside += dx * dx + dy * dy < radius_squared ? 1 : 0;
    }
  }
  return inside;
}

// The rain is constant over time, so every past frame has the same candidate count and shape.
Visits CountVisits(const Rain& rain, const FrameTiming& timing, const RenderGeometry& geometry,
                   A_long width, A_long height, double longevity_frames) {
  Visits visits;
  const double step30 =
      30.0 / (static_cast<double>(timing.time_scale) / static_cast<double>(timing.local_time_step));
  for (A_long a = 1; static_cast<double>(a) < longevity_frames; ++a) {
    const PastFrame frame = PastFrameAt(timing, a);
    // Amplitudes do not change where a ring reaches.
    const FrameDrops drops{frame.seed, frame.age,      rain.drip_rate * 20.0,
                           1.0,        rain.spreading, 1.0 / longevity_frames,
                           step30};
    drops.ForEach(geometry, [&](const Drop& drop) {
      ++visits.drops;
      if (drop.radius > 0.0) {
        const Clipped columns = ClippedSpan(drop.centre.x, drop.radius, width);
        const Clipped rows = ClippedSpan(drop.centre.y, drop.radius, height);
        visits.pixels += columns.Count() * rows.Count();
        visits.inside += InsideCount(drop, columns, rows);
      }
    });
  }
  return visits;
}

void ReplayDropsBench(benchmark::State& state, Rain rain) {
  simhost::HostSettings settings = testing_support::ReplaySettings();
  settings.current_time = 3000;
  settings.layer_width = 1920;
  settings.layer_height = 1080;
  settings.iterator_threads = rain.threads;
  testing_support::EffectHost host(settings);
  host.params().SetValue("Drip Rate", rain.drip_rate);
  host.params().SetValue("Longevity (sec)", rain.longevity_seconds);
  host.params().SetValue("Spreading", rain.spreading);
  host.Detach();

  Visits visits;
  const PF_Err err = testing_support::InRenderCall(host, [&](CommandContext& context) {
    const FrameSetup frame = ReadFrameSetup(context);
    visits = CountVisits(rain, frame.timing, frame.geometry, context.output->width,
                         context.output->height, frame.longevity_frames);

    ScratchWorld field(&context);
    PF_Err result = CreateHeightField(context, field);
    for (auto _ : state) {
      state.PauseTiming();
      result = context.in_data->utils->fill(context.in_data->effect_ref, nullptr, nullptr,
                                            field.World());
      state.ResumeTiming();
      ReplayScratch lists;
      result = ReplayFrameDrops(context, frame, field, lists);
      if (result != PF_Err_NONE) {
        break;
      }
    }
    return result;
  });
  if (err != PF_Err_NONE) {
    state.SkipWithError("the replay failed");
    return;
  }
  const double replays = static_cast<double>(state.iterations());
  state.counters["drops"] = static_cast<double>(visits.drops);
  state.counters["visited_px"] = static_cast<double>(visits.pixels);
  state.counters["inside_px"] = static_cast<double>(visits.inside);
  state.counters["visited_px_per_s"] =
      benchmark::Counter(static_cast<double>(visits.pixels) * replays, benchmark::Counter::kIsRate);
}

// A clear of the same field, the only per-pixel cost a replay adds outside the rings.
void ClearHeightFieldBench(benchmark::State& state) {
  testing_support::EffectHost host(testing_support::LayerOf(1920, 1080));
  host.Detach();
  testing_support::InRenderCall(host, [&](CommandContext& context) {
    ScratchWorld field(&context);
    PF_Err result = CreateHeightField(context, field);
    for (auto _ : state) {
      result = context.in_data->utils->fill(context.in_data->effect_ref, nullptr, nullptr,
                                            field.World());
      benchmark::DoNotOptimize(result);
    }
    return result;
  });
}

}  // namespace

// The host's default of four threads, and one thread for the kernel's own cost.
BENCHMARK_CAPTURE(ReplayDropsBench, defaults, Rain{1.0, 1.0, 100.0, 4})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReplayDropsBench, heavy, Rain{5.0, 3.0, 200.0, 4})->Unit(benchmark::kMillisecond);
// The heavy rain of the speed goals: "Drip Rate" 5, "Longevity (sec)" 3, the default spreading.
BENCHMARK_CAPTURE(ReplayDropsBench, heavy_rain_one_thread, Rain{5.0, 3.0, 100.0, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReplayDropsBench, heavy_rain, Rain{5.0, 3.0, 100.0, 4})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ClearHeightFieldBench)->Unit(benchmark::kMillisecond);
