// One effect instance on the simulated host, driven the way the host drives it: the module
// loaded from its file (its property list read, the entry point found by the name the list
// gives), global set-up, parameter set-up, the controls set or keyframed by display name, the
// composition's lights, then one render per frame. Renders may run on several threads at once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "renderer/cli/param_catalog.h"
#include "renderer/cli/param_settings.h"
#include "renderer/cli/run_settings.h"
#include "renderer/frames/frame_rate.h"
#include "renderer/image_io/pixel_depth.h"
#include "simhost/instruments/faults.h"
#include "simhost/instruments/ledger.h"
#include "simhost/module/module.h"
#include "simhost/run/host.h"
#include "simhost/run/render_call.h"

namespace plinket {

// The module beside this program: Plinket.so in the executable's own folder.
std::string DefaultModulePath();

class EffectSession {
 public:
  // Loads the module and runs global set-up; throws RunError when the module will not load,
  // carries no property list or lacks its entry point, or when set-up fails. The host's ledger
  // keeps its balances from the start; with_faults attaches the faults too, so that the count of
  // a service's calls that CheckFaultsFired reports covers the whole run (they watch every call,
  // which a run without --fail-call is spared).
  explicit EffectSession(const std::string& module_path, bool with_faults = false);

  const simhost::Module& module() const { return *module_; }
  simhost::Host& host() { return *host_; }

  // The About text, lines separated by '\n'.
  std::string About();

  // Parameter set-up for a layer of this full-resolution size (point defaults are percentages
  // of it); throws RunError when the effect fails.
  ParamCatalog SetUpParams(int layer_width, int layer_height);

  // Gives the controls their values and keyframes; throws UsageError when the host refuses one.
  void Apply(const std::vector<ParamSetting>& settings, const FrameRate& rate);

  // The host's time base, layer size, depth, quality, scale and thread count for the run.
  void Configure(const RunSettings& run, PixelDepth depth, int layer_width, int layer_height);

  // Whether the effect, with the controls as they are set, lights the layer with the
  // composition's lights: asked of the module as the host asks it, through its dynamic flags.
  // Throws RunError when the effect fails.
  bool UsesSceneLights();

  // One frame; throws RunError naming the frame and the host's code when the effect fails.
  simhost::World Render(std::int64_t frame, simhost::RenderRequest request);
  // The same with the passes the request asks for, which the effect must hand out.
  struct RenderedFrame {
    simhost::World output;
    std::optional<simhost::World> surface;
    std::vector<PlinketRainDrop> drops;
  };
  RenderedFrame RenderWithPasses(std::int64_t frame, simhost::RenderRequest request);

  // Arms a --fail-call fault; the session must have been made with_faults.
  void FailCall(const std::string& service, int k, PF_Err error);

  // Throws RunError when the host's balances show something taken and not given back.
  void CheckBalances();
  // After a run: throws RunError naming a --fail-call fault that never fired, since a run in
  // which the fault was never met has not tested what it was asked to.
  void CheckFaultsFired();

 private:
  std::unique_ptr<simhost::Module> module_;
  // Before the host, which they outlive.
  simhost::Ledger ledger_;
  std::unique_ptr<simhost::Faults> faults_;
  std::unique_ptr<simhost::Host> host_;
};

}  // namespace plinket
