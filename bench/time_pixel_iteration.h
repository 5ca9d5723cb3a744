// The timed loop both pixel-stage benchmarks share: the host's pixel iteration of one job, again
// and again, stopping the benchmark at the first failure.
#pragma once

#include <benchmark/benchmark.h>

#include "host_calls/command_context.h"
#include "pixel/pixel_job.h"
#include "render/pixel_iteration.h"

namespace plinket_bench {

template <typename Pixel>
PF_Err TimePixelIteration(benchmark::State& state, CommandContext& context,
                          const PixelJob<Pixel>& job, SampleQuality quality) {
  PF_Err err = PF_Err_NONE;
  for (auto _ : state) {
    err = IteratePixels<Pixel>(context, job, quality);
    if (err != PF_Err_NONE) {
      state.SkipWithError("the iteration failed");
      break;
    }
  }
  return err;
}

}  // namespace plinket_bench
