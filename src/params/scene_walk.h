// Reading the light layers of the composition that holds the effect's layer, as the host's AEGP
// suites show them at the render's time, into plain values handed on one at a time.
#pragma once

#include "core/light_controls.h"
#include "hostapi/aegp_suites.h"

struct CommandContext;

// Takes each light the walk finds, as soon as it is read.
class SceneLightSink {
 public:
  virtual void Offer(const SceneLight& light) = 0;

 protected:
  ~SceneLightSink() = default;
};

// Walks the composition's layers in index order and offers every active light layer (ambient,
// parallel, point or spot) to sink. time is the render's time (in_data current_time over
// time_scale); a negative time is taken as 0. True when the composition offered at least one
// light; false when it offered none or a host call failed, in which case the lights offered
// before stay offered. A suite the host cannot supply throws from the context's cache.
bool WalkSceneLights(CommandContext& context, A_Time time, SceneLightSink& sink);
