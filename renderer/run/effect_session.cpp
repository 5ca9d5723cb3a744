/*
 * Drives one effect module on a simulated host, from loading it to the checks after the last
 * frame. The constructor loads the module, builds the host on it and runs global set-up;
 * SetUpParams then has the effect declare its controls, Apply fills them, and Configure sets the
 * time base and frame settings the renders use. The host returns error codes, which become a
 * RunError saying which step failed. The ledger and the optional faults watch the host throughout
 * and are questioned at the end.
 */
#include "renderer/run/effect_session.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "renderer/base/run_failure.h"
#include "renderer/run/host_error_text.h"

namespace plinket {

namespace {

// Turns a control's value as the command line holds it into the type the host stores. Colours go
// from 0..255 to 0..1, so 255 becomes 1.0 and 51 becomes 0.2. A new alternative in ParamValue that
// fits no overload here stops the build at std::visit.
simhost::ControlValue HostValue(const ParamValue& value) {
  struct Visitor {
    simhost::ControlValue operator()(double number) const { return number; }
    simhost::ControlValue operator()(const PopupChoice& choice) const { return choice.choice; }
    simhost::ControlValue operator()(const Rgb8& rgb) const {
      return simhost::Rgba(static_cast<float>(rgb.red / 255.0),
                           static_cast<float>(rgb.green / 255.0),
                           static_cast<float>(rgb.blue / 255.0));
    }
    simhost::ControlValue operator()(const PointPixels& point) const {
      return simhost::LayerPoint{point.x, point.y};
    }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace

std::string DefaultModulePath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without the link to the running program the bare file name is used, with no folder in front of
  // it.
  if (error) {
    return "Plinket.so";
  }
  return (self.parent_path() / "Plinket.so").string();
}

EffectSession::EffectSession(const std::string& module_path, bool with_faults) {
  try {
    module_ = std::make_unique<simhost::Module>(module_path);
  } catch (const simhost::ModuleError& error) {
    throw RunError(std::string("cannot use the effect module ") + error.what());
  }
  // The host is built on the module's entry point, so the module must be loaded first and stay
  // loaded for as long as the host exists. Members are destroyed in reverse order of declaration,
  // which sees to that.
  host_ = std::make_unique<simhost::Host>(module_->entry());
  // The host's marks and checks are for finding an effect's faults: a run spares their passes
  // over every frame's bytes (the effect writes every pixel of its output and its height field
  // before it reads it, as the tests hold it to), and checks its input for writes only when it
  // looks for faults with --fail-call.
  host_->settings().mark_uncleared_worlds = false;
  host_->settings().check_input_writes = with_faults;
  // No call log: nothing here reads it, and a frame makes millions of per-pixel calls.
  if (with_faults) {
    faults_ = std::make_unique<simhost::Faults>();
    host_->observers().Attach(*faults_);
  }
  // Attached before global set-up runs, so whatever the effect takes there is already on the books
  // when CheckBalances reads them.
  host_->observers().Attach(ledger_);
  const PF_Err err = host_->Run(PF_Cmd_GLOBAL_SETUP);
  if (err != PF_Err_NONE) {
    throw RunError("the effect's global set-up failed with error " + HostErrorText(err));
  }
}

std::string EffectSession::About() {
  auto call = host_->NewCall(PF_Cmd_ABOUT);
  const PF_Err err = host_->Run(*call);
  if (err != PF_Err_NONE) {
    throw RunError("the effect's About command failed with error " + HostErrorText(err));
  }
  // The length is bounded by the array's size, so a message that fills it without a terminating
  // zero is not read past its end.
  std::string text(call->out_data.return_msg,
                   strnlen(call->out_data.return_msg, sizeof call->out_data.return_msg));
  // The host's About box breaks lines at carriage returns.
  for (char& c : text) {
    if (c == '\r') {
      c = '\n';
    }
  }
  return text;
}

bool EffectSession::UsesSceneLights() {
  auto call = host_->NewCall(PF_Cmd_QUERY_DYNAMIC_FLAGS);
  const PF_Err err = host_->Run(*call);
  if (err != PF_Err_NONE) {
    throw RunError("the effect's query of its dynamic flags failed with error " +
                   HostErrorText(err));
  }
  // The answer is read from this call's own output, which the effect fills according to its
  // current controls, so ask after Apply.
  return (call->out_data.out_flags2 & PF_OutFlag2_I_USE_3D_LIGHTS) != 0;
}

ParamCatalog EffectSession::SetUpParams(int layer_width, int layer_height) {
  // The size has to be in place before the command runs, because the effect's point defaults are
  // worked out from it.
  host_->settings().layer_width = layer_width;
  host_->settings().layer_height = layer_height;
  const PF_Err err = host_->Run(PF_Cmd_PARAMS_SETUP);
  if (err != PF_Err_NONE) {
    throw RunError("the effect's parameter set-up failed with error " + HostErrorText(err));
  }
  // Slot 0 stands for the input layer, which the host's list does not count, so a control's
  // position here equals its host index. An index with no declaration gets a blank entry rather
  // than being skipped, which would shift the ones after it.
  std::vector<PF_ParamDef> defs(1);
  defs[0].param_type = PF_Param_LAYER;
  for (PF_ParamIndex index = 1; index <= host_->params().Count(); ++index) {
    defs.push_back(host_->params().Declared(index).value_or(PF_ParamDef{}));
  }
  return ParamCatalog(defs);
}

void EffectSession::Apply(const std::vector<ParamSetting>& settings, const FrameRate& rate) {
  for (const ParamSetting& setting : settings) {
    try {
      if (!setting.animated) {
        host_->params().SetValue(setting.param->index, HostValue(setting.value));
        continue;
      }
      std::vector<simhost::Keyframe> keyframes;
      for (const Keyframe& key : setting.keyframes) {
        const double units = key.time.HostUnits(rate);
        // The host's clock is a 32-bit integer. The range is tested while the time is still a
        // double, since converting one that does not fit is undefined.
        if (std::fabs(units) > 2147483647.0) {
          throw UsageError("--key for \"" + setting.param->name + "\": the keyframe at " +
                           key.time.Describe() + " is beyond the host's clock");
        }
        keyframes.push_back(simhost::Keyframe{static_cast<A_long>(units), HostValue(key.value)});
      }
      host_->params().SetKeyframes(setting.param->index, keyframes, rate.time_scale);
    } catch (const simhost::ParamError& error) {
      // A refusal by the host is the fault of the values asked for, so it is reported as a usage
      // error. Settings earlier in the list have already been applied by then.
      throw UsageError(error.what());
    }
  }
}

void EffectSession::Configure(const RunSettings& run, PixelDepth depth, int layer_width,
                              int layer_height) {
  simhost::HostSettings& settings = host_->settings();
  settings.time_scale = run.rate.time_scale;
  settings.time_step = run.rate.time_step;
  // The layer runs at the composition's own rate.
  settings.local_time_step = run.rate.time_step;
  settings.current_time = 0;
  // The whole shot's length, the same for each of its chunks.
  const std::int64_t total = std::max<std::int64_t>(run.shot.Last() + 1, 0) *
                             static_cast<std::int64_t>(run.rate.time_step);
  // A shot whose last frame is 99, at a step of 1001, lasts 100 * 1001 = 100100 units. One that
  // ends before frame 0 gets zero, and a product too large for the host's clock is held at the
  // 32-bit maximum.
  settings.total_time = static_cast<A_long>(std::min<std::int64_t>(total, INT32_MAX));
  settings.quality = run.high_quality ? PF_Quality_HI : PF_Quality_LO;
  settings.downsample_x = run.downsample;
  settings.downsample_y = run.downsample;
  settings.pixel_aspect_ratio = run.pixel_aspect_ratio;
  settings.layer_width = layer_width;
  settings.layer_height = layer_height;
  settings.pixel_format = PixelFormatOf(depth);
  settings.iterator_threads = run.threads;
}

simhost::World EffectSession::Render(std::int64_t frame, simhost::RenderRequest request) {
  // Goes through the same checks as a render with passes; a surface or drops that came along are
  // discarded.
  return std::move(RenderWithPasses(frame, std::move(request)).output);
}

EffectSession::RenderedFrame EffectSession::RenderWithPasses(std::int64_t frame,
                                                             simhost::RenderRequest request) {
  // The effect writes every pixel of the output, so the host need not clear it first.
  request.clear_output = false;
  simhost::RenderResult result = simhost::RenderFrame(*host_, request);
  // The error code is tested before the output, so a failing effect is reported by its own code
  // and not as a missing world.
  if (result.err != PF_Err_NONE) {
    throw RunError("frame " + std::to_string(frame) + ": the effect failed with error " +
                   HostErrorText(result.err));
  }
  if (!result.output) {
    throw RunError("frame " + std::to_string(frame) + ": the host made no output world");
  }
  // An effect module too old to know the passes renders without them.
  if (request.surface_pass && !result.surface) {
    throw RunError("frame " + std::to_string(frame) +
                   ": the effect module handed out no surface for --passes");
  }
  return {std::move(*result.output), std::move(result.surface), std::move(result.drops)};
}

void EffectSession::FailCall(const std::string& service, int k, PF_Err error) {
  // faults_ exists only in a session made with faults, hence the precondition.
  faults_->FailCall(service, k, error);
}

void EffectSession::CheckBalances() {
  // Call this once no render is running, since something a frame still holds would count as not
  // given back.
  if (!ledger_.Balanced()) {
    throw RunError("the effect did not give back everything it took from the host: " +
                   ledger_.Report());
  }
}

void EffectSession::CheckFaultsFired() {
  if (faults_ == nullptr) {
    return;
  }
  const auto unfired = faults_->Unfired();
  if (unfired.empty()) {
    return;
  }
  // Only the first unfired fault is named. The call count shows how far off it was: a fault set
  // for call 5 of a service called 3 times reports 3 calls.
  const auto& [service, k] = unfired.front();
  const std::int64_t calls = faults_->Calls(service);
  throw RunError("--fail-call " + service + "," + std::to_string(k) +
                 " never fired: the run made " + std::to_string(calls) + " call" +
                 (calls == 1 ? "" : "s") + " of " + service);
}

}  // namespace plinket
