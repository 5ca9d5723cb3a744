/*
 * Offers the finished frame's surface and then its drops to a host that has the suite.
 * HandOutRainPasses asks for the two in turn and stops at the first error; HandOutSurface fills
 * the given world through a per-pixel routine, and HandOutDrops walks the records the replay left
 * behind, so those lists must not be cleared before this runs.
 */
#include "render/rain_passes.h"

#include <cstdint>

#include "core/truncation.h"
#include "host_calls/command_context.h"
#include "host_calls/suite_cache.h"
#include "pixel/surface_pass.h"

namespace {

PF_Err HandOutSurface(CommandContext& context, PF_EffectWorld& surface,
                      const PF_EffectWorld* height_field, double slope_scale_x,
                      double slope_scale_y, PF_FpLong (*sqrt)(PF_FpLong)) {
  PF_InData* in_data = context.in_data;
  // The job lives on this stack frame, which is enough because the iterator has finished with it
  // when it returns.
  const SurfacePassJob job{
      height_field != nullptr ? HeightFieldView(*height_field) : HeightFieldView(), slope_scale_x,
      slope_scale_y, sqrt};
  // The host never writes through refcon; it only hands it back to the routine.
  void* refcon = const_cast<SurfacePassJob*>(&job);
  // Progress stays where the pixels' iteration left it.
  const A_long progress_final = context.output->height;
  SuiteCache iterator_suites(in_data->pica_basicP);
  return iterator_suites.IterateFloat()->iterate(in_data, progress_final, progress_final, nullptr,
                                                 nullptr, refcon, &SurfacePassPixel, &surface);
}

PF_Err HandOutDrops(CommandContext& context, const PlinketRainPassesSuite1& passes,
                    const FrameSetup& frame, const ReplayScratch& replay) {
  const PF_ProgPtr effect_ref = context.in_data->effect_ref;
  const FrameTiming& timing = frame.timing;
  const RenderGeometry& geometry = frame.geometry;
  for (const ReplayScratch::PastDrops& past : replay.past) {
    // The past frame's grid point in host time. 64-bit arithmetic keeps the product from
    // overflowing before the result is clamped: aligned_time 1000, steps_back 3 and
    // local_time_step 100 give 700.
    const A_long birth_time =
        SaturateToLong(std::int64_t{timing.aligned_time} -
                       std::int64_t{past.steps_back} * std::int64_t{timing.local_time_step});
    PF_Err err = PF_Err_NONE;
    past.drops.ForEach(geometry, [&](const Drop& drop) {
      // This callback returns nothing and so cannot stop ForEach; after an error the frame's
      // remaining drops are passed over and the error survives to the check below.
      if (err != PF_Err_NONE) {
        return;
      }
      // The replay's centres lie in the output's frame; the host is told the layer's.
      const PlinketRainDrop handed{birth_time,
                                   drop.candidate,
                                   past.drops.age,
                                   drop.centre.x - geometry.origin_offset_x,
                                   drop.centre.y - geometry.origin_offset_y,
                                   drop.amplitude,
                                   drop.radius,
                                   past.wave_factor};
      err = passes.add_drop(effect_ref, &handed);
    });
    if (err != PF_Err_NONE) {
      return err;
    }
  }
  return PF_Err_NONE;
}

}  // namespace

PF_Err HandOutRainPasses(CommandContext& context, const FrameSetup& frame,
                         const PF_EffectWorld* height_field, const ReplayScratch* replay,
                         double slope_scale_x, double slope_scale_y) {
  const PlinketRainPassesSuite1* passes = context.suites.RainPasses();
  if (passes == nullptr) {
    return PF_Err_NONE;
  }
  const PF_ProgPtr effect_ref = context.in_data->effect_ref;
  PF_EffectWorld* surface = nullptr;
  PF_Err err = passes->surface_world(effect_ref, &surface);
  // A null surface without an error only skips the surface; the host is still asked about the
  // drops.
  if (err == PF_Err_NONE && surface != nullptr) {
    err = HandOutSurface(context, *surface, height_field, slope_scale_x, slope_scale_y,
                         frame.maths.sqrt);
  }
  if (err != PF_Err_NONE) {
    return err;
  }
  PF_Boolean wanted = false;
  err = passes->wants_drops(effect_ref, &wanted);
  // Also a normal way out: err is 0 here unless wants_drops failed, so unwanted drops or a null
  // replay count as success.
  if (err != PF_Err_NONE || !wanted || replay == nullptr) {
    return err;
  }
  return HandOutDrops(context, *passes, frame, *replay);
}
