// Runs the host's pixel iterator of the render's depth over the whole output world with the
// render's job and the per-pixel routine of its quality, and returns the iterator's result
// unchanged. The float iterator comes in a suite held only for the iteration; its absence is
// thrown as a host error.
#pragma once

#include "core/pixel_traits.h"
#include "host_calls/command_context.h"
#include "host_calls/suite_cache.h"
#include "pixel/pixel_job.h"
#include "pixel/render_pixel.h"

template <typename Pixel>
PF_Err IteratePixels(CommandContext& context, const PixelJob<Pixel>& job, SampleQuality quality) {
  using Traits = PixelTraits<Pixel>;
  PF_InData* in_data = context.in_data;
  // The host never writes through refcon; it only hands it back to the routine.
  void* refcon = const_cast<PixelJob<Pixel>*>(&job);
  const A_long progress_final = context.output->height;
  const typename Traits::IterateFunc routine = PixelRoutine<Pixel>(quality);
  if constexpr (requires { typename Traits::IterateSuite; }) {
    SuiteCache iterator_suites(in_data->pica_basicP);
    const auto* suite = iterator_suites.Get<typename Traits::IterateSuite>();
    return suite->iterate(in_data, 0, progress_final, nullptr, nullptr, refcon, routine,
                          context.output);
  } else {
    return (in_data->utils->*Traits::kUtilityIterate)(in_data, 0, progress_final, nullptr, nullptr,
                                                      refcon, routine, context.output);
  }
}
