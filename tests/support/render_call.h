// Runs a body inside a classic render call of a simulated host with the command context the
// effect builds for it, so tests and benchmarks drive the render driver's stages one by one as
// the driver does.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "host_calls/command_context.h"
#include "simhost/pixels/world.h"
#include "simhost/run/host.h"

namespace testing_support {

// At the host's current settings, the call's input world as the context's input; input, when
// given, replaces that world first.
inline PF_Err InRenderCall(simhost::Host& host, const std::function<PF_Err(CommandContext&)>& body,
                           std::optional<simhost::World> input = std::nullopt) {
  auto call = host.NewCall(PF_Cmd_RENDER);
  if (input) {
    call->SetInputWorld(std::move(*input));
  }
  return host.Run(*call, [&](simhost::Call& c) {
    CommandContext context(&c.in_data, &c.out_data, c.params.data(), c.output);
    context.input = c.input_world()->def();
    return body(context);
  });
}

}  // namespace testing_support
