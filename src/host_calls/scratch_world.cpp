#include "host_calls/scratch_world.h"

#include "host_calls/command_context.h"

ScratchWorld::~ScratchWorld() {
  Release();
}

PF_Err ScratchWorld::Create(A_long width, A_long height, PF_PixelFormat pixel_format, bool clear) {
  if (created_) {
    const PF_Err err = Release();
    if (err != PF_Err_NONE) {
      return err;
    }
  }
  const PF_WorldSuite2* suite = context_->suites.World();
  const PF_Err err = suite->PF_NewWorld(context_->in_data->effect_ref, width, height,
                                        static_cast<PF_Boolean>(clear), pixel_format, &world_);
  if (err != PF_Err_NONE) {
    return err;
  }
  created_ = true;
  pixel_format_ = pixel_format;
  // A world without pixels is of no use to any caller: it goes back, and the render ends as it
  // would for a world the host could not make.
  if (world_.data == nullptr) {
    Release();
    return PF_Err_OUT_OF_MEMORY;
  }
  return PF_Err_NONE;
}

PF_Err ScratchWorld::Release() {
  if (!created_) {
    return PF_Err_NONE;
  }
  const PF_Err err =
      context_->suites.World()->PF_DisposeWorld(context_->in_data->effect_ref, &world_);
  // The host's answer does not change that the world is no longer ours to use.
  world_ = PF_EffectWorld{};
  created_ = false;
  return err;
}

PF_EffectWorld* ScratchWorld::World() {
  return created_ && world_.data != nullptr ? &world_ : nullptr;
}
