/*
 * Serves the effect's requests to make a world, dispose of one and name its pixel format. NewWorld
 * and DisposeWorld work on the call host's WorldTable and tell the host's observers what happened,
 * so DisposeWorld accepts only worlds that table knows. GetPixelFormat reads the format from the
 * world record itself and changes no state.
 */
#include "simhost/suites/world_suite.h"

#include "simhost/core/call_host.h"
#include "simhost/core/current_call.h"
#include "simhost/core/service_guard.h"
#include "simhost/pixels/world.h"
#include "simhost/pixels/world_table.h"

namespace simhost {
namespace {

PF_Err NewWorld(PF_ProgPtr effect_ref, A_long width, A_long height, PF_Boolean clear_pix,
                PF_PixelFormat pixel_format, PF_EffectWorld* world) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    CallHost& host = call->host();
    return Serve(
        *call, "PF_NewWorld",
        [&] {
          return ServiceArgs{"", {width, height, clear_pix, pixel_format}};
        },
        [&]() -> PF_Err {
          // A width or height of 0 passes; only negative ones are refused. A refusal comes before
          // the table is reached, so *world keeps its old contents.
          if (world == nullptr || width < 0 || height < 0 || World::PixelSize(pixel_format) == 0) {
            return PF_Err_BAD_CALLBACK_PARAM;
          }
          *world = host.Reach<WorldTable>().Make(call->serial(), width, height, pixel_format,
                                                 UnclearedStart(host.settings(), clear_pix != 0));
          host.observers().WorldCreated();
          return PF_Err_NONE;
        });
  });
}

PF_Err DisposeWorld(PF_ProgPtr effect_ref, PF_EffectWorld* world) {
  return GuardedOnCall(effect_ref, [&](Call* call) -> PF_Err {
    CallHost& host = call->host();
    const auto size = [&] {
      return world != nullptr ? ServiceArgs{"", {world->width, world->height}} : ServiceArgs{};
    };
    return ServeGiveBack(*call, "PF_DisposeWorld", size, [&]() -> PF_Err {
      // This must come before Dispose, while the table can still find the world. Find keeps
      // unknown worlds from being reported as given back, and is skipped when there are no
      // observers.
      if (world != nullptr && host.observers().any() && host.Reach<WorldTable>().Find(*world)) {
        host.observers().WorldGivenBack(*world);
      }
      // A null pointer counts as a violation too, just like a world the table refuses.
      if (world == nullptr || !host.Reach<WorldTable>().Dispose(*world)) {
        host.observers().Violation("dispose of a world never made or already disposed");
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      host.observers().WorldDisposed();
      return PF_Err_NONE;
    });
  });
}

PF_Err GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* pixel_format) {
  return Guarded([&]() -> PF_Err {
    const auto answer = [&]() -> PF_Err {
      if (world == nullptr || pixel_format == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      const PF_PixelFormat format = World::FormatOf(*world);
      if (format == PF_PixelFormat_INVALID) {
        return PF_Err_BAD_CALLBACK_PARAM;
      }
      *pixel_format = format;
      return PF_Err_NONE;
    };
    Call* call = CurrentCall();
    // Outside a call there is nothing to serve through, so the same checks run directly.
    if (call == nullptr) {
      return answer();
    }
    return Serve(
        *call, "PF_GetPixelFormat", [] { return ServiceArgs{}; }, answer);
  });
}

const PF_WorldSuite2 kWorldSuite2{&NewWorld, &DisposeWorld, &GetPixelFormat};

}  // namespace

const PF_WorldSuite2* WorldSuite2() {
  return &kWorldSuite2;
}

}  // namespace simhost
