// A simulated host with the effect's parameters declared, for driving the height field and the
// drop replay inside a render call through the render driver's own stages: a command context,
// the frame's setup with its timing, scale and geometry, and a field made through the host.
#pragma once

#include <cstring>
#include <functional>
#include <vector>

#include "core/frame_timing.h"
#include "core/pixel_scale.h"
#include "core/render_geometry.h"
#include "entry/main_entry.h"
#include "host_calls/command_context.h"
#include "host_calls/scratch_world.h"
#include "render/frame_setup.h"
#include "render/height_field.h"
#include "render/render_driver.h"
#include "ripple/drop_replay.h"
#include "simhost/instruments/instrumented_host.h"
#include "support/effect_host.h"
#include "support/render_call.h"

namespace testing_support {

// The heights of a field, copied out of the host's world while the call lasts.
struct Heights {
  A_long width = 0;
  A_long height = 0;
  std::vector<float> values;

  float At(A_long x, A_long y) const { return values[static_cast<std::size_t>(y * width + x)]; }
  A_long NonZeroCount() const {
    A_long count = 0;
    for (float v : values) {
      count += v != 0.0f ? 1 : 0;
    }
    return count;
  }
};

inline Heights CopyHeights(const PF_EffectWorld& world) {
  Heights heights;
  heights.width = world.width;
  heights.height = world.height;
  heights.values.resize(static_cast<std::size_t>(world.width * world.height));
  const auto* bytes = reinterpret_cast<const unsigned char*>(world.data);
  for (A_long y = 0; y < world.height; ++y) {
    std::memcpy(&heights.values[static_cast<std::size_t>(y * world.width)],
                bytes + static_cast<std::size_t>(y) * static_cast<std::size_t>(world.rowbytes),
                static_cast<std::size_t>(world.width) * sizeof(float));
  }
  return heights;
}

// The records of a render call as the render driver's first stage makes them, its two
// controls at 0 (the replays below give their own longevity).
struct RenderRecords {
  CommandContext& context;
  FrameSetup frame;
};

// 30 frames per second, a 64 x 48 layer, the effect's defaults.
inline simhost::HostSettings ReplaySettings() {
  simhost::HostSettings settings;
  settings.time_scale = 30;
  settings.time_step = 1;
  settings.local_time_step = 1;
  settings.current_time = 300;
  settings.layer_width = 64;
  settings.layer_height = 48;
  return settings;
}

class ReplayHost {
 public:
  explicit ReplayHost(simhost::HostSettings settings = ReplaySettings())
      : host_(std::move(settings)) {}

  simhost::InstrumentedHost& host() { return host_; }

  // Runs body inside a classic render call at the host's current settings.
  PF_Err InRender(const std::function<PF_Err(RenderRecords&)>& body) {
    return InRenderCall(host_, [&](CommandContext& context) {
      RenderRecords records{context, MakeFrameSetup(context, 0.0, 0.0)};
      return body(records);
    });
  }

  // Creates a field, replays into it at current_time and copies the heights out.
  PF_Err Replay(A_long current_time, double longevity_frames, Heights* heights = nullptr) {
    host_.settings().current_time = current_time;
    return InRender([&](RenderRecords& r) {
      ScratchWorld field(&r.context);
      PF_Err err = CreateHeightField(r.context, field);
      if (err != PF_Err_NONE) {
        return err;
      }
      r.frame.longevity_frames = longevity_frames;
      ReplayScratch lists;
      err = ReplayFrameDrops(r.context, r.frame, field, lists);
      if (heights != nullptr) {
        *heights = CopyHeights(*field.World());
      }
      return err;
    });
  }

 private:
  testing_support::EffectHost host_;
};

}  // namespace testing_support
