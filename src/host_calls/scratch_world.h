// A host world owned by a scope: created through the host's world suite and given back when the
// scope ends, also when an exception passes.
#pragma once

#include "hostapi/pf_entry.h"

struct CommandContext;

class ScratchWorld {
 public:
  explicit ScratchWorld(CommandContext* context) : context_(context) {}
  ~ScratchWorld();
  ScratchWorld(const ScratchWorld&) = delete;
  ScratchWorld& operator=(const ScratchWorld&) = delete;

  PF_Err Create(A_long width, A_long height, PF_PixelFormat pixel_format, bool clear);
  PF_Err Release();
  // The held world, or null when none is held.
  PF_EffectWorld* World();
  PF_PixelFormat pixel_format() const { return pixel_format_; }

 private:
  bool created_ = false;
  CommandContext* context_;
  PF_EffectWorld world_{};
  PF_PixelFormat pixel_format_ = PF_PixelFormat_INVALID;
};
