// The simulated host driving the effect in this process with the effect's controls declared:
// parameter set-up has run and succeeded, and the call log starts empty, so a test sees only the
// calls it makes itself. The one host for every test and benchmark that needs the controls; a
// benchmark detaches its instruments (Detach), so that its frames are watched by nobody.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "entry/main_entry.h"
#include "simhost/instruments/instrumented_host.h"

namespace testing_support {

class EffectHost : public simhost::InstrumentedHost {
 public:
  explicit EffectHost(simhost::HostSettings settings = {})
      : simhost::InstrumentedHost(&MainEntry, std::move(settings)) {
    const PF_Err err = Run(PF_Cmd_PARAMS_SETUP);
    if (err != PF_Err_NONE) {
      throw std::runtime_error("the effect's parameter set-up failed with " + std::to_string(err));
    }
    log().Clear();
  }
};

// The settings of a host with the given layer size, the rest as a host starts.
inline simhost::HostSettings LayerOf(A_long width, A_long height) {
  simhost::HostSettings settings;
  settings.layer_width = width;
  settings.layer_height = height;
  return settings;
}

}  // namespace testing_support
