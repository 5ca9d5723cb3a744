/*
 * Lets a render hand out a surface world and a list of drops beside its pixels, both gathered in
 * the RainPassesSink its call points to. Each entry finds the call from the effect reference and
 * refuses a missing call, sink or pointer before Serve is reached. An unwanted surface is answered
 * with success and a null world, but an unwanted drop is an error, so an effect has to ask
 * wants_drops before it adds any.
 */
#include "simhost/suites/rain_passes_suite.h"

#include "hostapi/rain_passes_suite.h"
#include "simhost/core/call.h"
#include "simhost/core/service_guard.h"

namespace simhost {
namespace {

// The sink of the live call behind the reference, or null.
RainPassesSink* SinkOf(Call* call) {
  return call != nullptr ? call->rain_passes : nullptr;
}

PF_Err SurfaceWorld(PF_ProgPtr effect_ref, PF_EffectWorld** world) {
  return Guarded([&]() -> PF_Err {
    Call* call = Call::FromEffectRef(effect_ref);
    RainPassesSink* sink = SinkOf(call);
    // SinkOf turns a null call into a null sink, so this test also covers the dereference of call
    // below.
    if (sink == nullptr || world == nullptr) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    return Serve(
        *call, "surface_world", [] { return ServiceArgs{}; },
        [&]() -> PF_Err {
          *world = nullptr;
          const World* output = call->output_world();
          if (!sink->wants_surface || output == nullptr) {
            return PF_Err_NONE;
          }
          // The surface is made on the first request and reused afterwards, so a later request
          // gets the same world with what was already drawn in it. It takes the output's size and
          // origin, but its format is ARGB128 whatever the output's depth.
          if (!sink->surface) {
            sink->surface.emplace(output->width(), output->height(), PF_PixelFormat_ARGB128);
            sink->surface->SetOrigin(output->def()->origin_x, output->def()->origin_y);
          }
          *world = sink->surface->def();
          return PF_Err_NONE;
        });
  });
}

PF_Err WantsDrops(PF_ProgPtr effect_ref, PF_Boolean* wanted) {
  return Guarded([&]() -> PF_Err {
    Call* call = Call::FromEffectRef(effect_ref);
    RainPassesSink* sink = SinkOf(call);
    if (sink == nullptr || wanted == nullptr) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    return Serve(
        *call, "wants_drops", [] { return ServiceArgs{}; },
        [&]() -> PF_Err {
          *wanted = sink->wants_drops ? 1 : 0;
          return PF_Err_NONE;
        });
  });
}

PF_Err AddDrop(PF_ProgPtr effect_ref, const PlinketRainDrop* drop) {
  return Guarded([&]() -> PF_Err {
    Call* call = Call::FromEffectRef(effect_ref);
    RainPassesSink* sink = SinkOf(call);
    if (sink == nullptr || drop == nullptr || !sink->wants_drops) {
      return PF_Err_BAD_CALLBACK_PARAM;
    }
    return Serve(
        *call, "add_drop",
        [&] {
          return ServiceArgs{"", {drop->birth_time, drop->candidate}};
        },
        [&]() -> PF_Err {
          // The record is copied, so the effect may reuse its own for the next drop. Drops stay in
          // the order they were added, duplicates included.
          sink->drops.push_back(*drop);
          return PF_Err_NONE;
        });
  });
}

// The entries are matched to the suite's fields by position, so their order must follow the
// struct's.
constexpr PlinketRainPassesSuite1 kRainPassesSuite1{&SurfaceWorld, &WantsDrops, &AddDrop};

}  // namespace

void RegisterRainPassesSuite(SuiteRegistry& suites) {
  suites.Register(kPlinketRainPassesSuite, kPlinketRainPassesSuiteVersion1, &kRainPassesSuite1);
}

}  // namespace simhost
