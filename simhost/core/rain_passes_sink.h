// What a render was asked to hand out beside its pixels through the rain passes suite
// (hostapi/rain_passes_suite.h), and what it handed: a call that carries one is offered the
// suite, any other call is told the host has none. The effect fills it on its render's thread.
#pragma once

#include <optional>
#include <vector>

#include "hostapi/rain_passes_suite.h"
#include "simhost/pixels/world.h"

namespace simhost {

struct RainPassesSink {
  bool wants_surface = false;
  bool wants_drops = false;
  // Made when the effect asks for it, with the output world's size and origin.
  std::optional<World> surface;
  std::vector<PlinketRainDrop> drops;
};

}  // namespace simhost
