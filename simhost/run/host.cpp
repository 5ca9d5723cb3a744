/*
 * Builds the records a command hands to the effect, runs the entry point or a given body with
 * them, and reports afterwards what the call left behind. NewCall fills a Call from the settings
 * and the parameter store. The Run overloads all end in the one taking a body, which makes the
 * call current, rebuilds its parameter pointers, runs the body as effect code and passes the
 * outcome to FinishCall. A parameter setup clears the store first and instantiates it last, so a
 * call made before it does not carry its parameters.
 */
#include "simhost/run/host.h"

#include <stdexcept>

#include "simhost/core/current_call.h"
#include "simhost/suites/ansi_callbacks.h"
#include "simhost/suites/basic_suite.h"
#include "simhost/suites/composition_suites.h"
#include "simhost/suites/interact_callbacks.h"
#include "simhost/suites/iterate.h"
#include "simhost/suites/param_suites.h"
#include "simhost/suites/sampling.h"
#include "simhost/suites/utility_callbacks.h"
#include "simhost/suites/world_suite.h"
#include "simhost/threads/host_code_scope.h"

namespace simhost {
namespace {

// Rounds up, so a partly covered last pixel still counts: 1921 at 1/2 gives (1921 + 1) / 2 = 961.
// The product is taken in 64 bits so that it cannot overflow A_long, and a zero denominator leaves
// the size unchanged.
A_long Downsampled(A_long size, PF_RationalScale scale) {
  if (scale.den == 0) {
    return size;
  }
  const int64_t scaled = (static_cast<int64_t>(size) * scale.num + scale.den - 1) / scale.den;
  return static_cast<A_long>(scaled);
}

}  // namespace

std::string CommandName(PF_Cmd cmd) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return "ABOUT";
    case PF_Cmd_GLOBAL_SETUP:
      return "GLOBAL_SETUP";
    case PF_Cmd_GLOBAL_SETDOWN:
      return "GLOBAL_SETDOWN";
    case PF_Cmd_PARAMS_SETUP:
      return "PARAMS_SETUP";
    case PF_Cmd_SEQUENCE_SETUP:
      return "SEQUENCE_SETUP";
    case PF_Cmd_RENDER:
      return "RENDER";
    case PF_Cmd_USER_CHANGED_PARAM:
      return "USER_CHANGED_PARAM";
    case PF_Cmd_UPDATE_PARAMS_UI:
      return "UPDATE_PARAMS_UI";
    case PF_Cmd_QUERY_DYNAMIC_FLAGS:
      return "QUERY_DYNAMIC_FLAGS";
    case PF_Cmd_SMART_PRE_RENDER:
      return "SMART_PRE_RENDER";
    case PF_Cmd_SMART_RENDER:
      return "SMART_RENDER";
    default:
      return "command " + std::to_string(cmd);
  }
}

// The parameter store gets a callback instead of two numbers, so the layer size is read from the
// settings at the moment the store asks for it.
Host::Host(PF_MainEntryFunc entry, HostSettings settings)
    : CallHost(settings), entry_(entry), params_([this] {
        return std::pair{this->settings().layer_width, this->settings().layer_height};
      }) {
  InstallServices(tables_, suites());
  Provide(params_);
  Provide(composition_);
  Provide(worlds_);
}

std::unique_ptr<Call> Host::NewCall(PF_Cmd cmd) {
  HostCodeScope host_code;
  // The serial is unique within this host; FinishCall uses it to find the worlds this call made
  // and still holds.
  auto call = std::make_unique<Call>(*this, cmd, next_serial_.fetch_add(1));
  const HostSettings& s = settings();

  PF_InData& in = call->in_data;
  in.inter = tables_.interact;
  in.utils = &tables_.utils;
  in.effect_ref = call->effect_ref();
  in.quality = s.quality;
  in.version = s.api_version;
  // Counts the layer at index 0 as well, which the store does not hold.
  in.num_params = params_.Count() + 1;
  in.current_time = s.current_time;
  in.time_step = s.time_step;
  in.total_time = s.total_time;
  in.local_time_step = s.local_time_step;
  in.time_scale = s.time_scale;
  in.field = PF_Field_FRAME;
  in.width = s.layer_width;
  in.height = s.layer_height;
  in.extent_hint = PF_Rect{0, 0, s.layer_width, s.layer_height};
  in.downsample_x = s.downsample_x;
  in.downsample_y = s.downsample_y;
  in.pixel_aspect_ratio = s.pixel_aspect_ratio;
  in.pica_basicP = &tables_.basic;

  PF_ParamDef layer{};
  layer.param_type = PF_Param_LAYER;
  call->param_defs.push_back(layer);
  // A parameter without a value still takes a slot, so a position in param_defs stays equal to the
  // parameter's index.
  for (PF_ParamIndex index = 1; index <= params_.Count(); ++index) {
    call->param_defs.push_back(params_
                                   .ValueAt(index, s.current_time, s.time_step, s.time_scale,
                                            s.downsample_x, s.downsample_y)
                                   .value_or(PF_ParamDef{}));
  }

  if (cmd == PF_Cmd_RENDER || cmd == PF_Cmd_SMART_RENDER) {
    const A_long width = Downsampled(s.layer_width, s.downsample_x);
    const A_long height = Downsampled(s.layer_height, s.downsample_y);
    World input(width, height, s.pixel_format);
    World output(width, height, s.pixel_format);
    input.def()->pix_aspect_ratio = s.pixel_aspect_ratio;
    output.def()->pix_aspect_ratio = s.pixel_aspect_ratio;
    call->SetInputWorld(std::move(input));
    call->SetOutputWorld(std::move(output));
    if (cmd != PF_Cmd_RENDER) {
      // The smart render's layer arrives by checkout, not in the parameter array.
      call->param_defs[0].u.ld = PF_LayerDef{};
      call->output = nullptr;
    }
  }
  return call;
}

PF_Err Host::Run(Call& call) {
  HostCodeScope host_code;
  if (entry_ == nullptr) {
    throw std::logic_error("this host has no entry point to call");
  }
  return Run(call, [entry = entry_](Call& c) {
    return entry(c.cmd, &c.in_data, &c.out_data, c.params.data(), c.output, c.extra);
  });
}

PF_Err Host::Run(PF_Cmd cmd) {
  auto call = NewCall(cmd);
  return Run(*call);
}

PF_Err Host::Run(Call& call, const std::function<PF_Err(Call&)>& body) {
  HostCodeScope host_code;
  CurrentCallScope current(&call);
  // Emptied first, so that a repeated setup does not add to the parameters of the one before.
  if (call.cmd == PF_Cmd_PARAMS_SETUP) {
    params_.Clear();
  }
  // Copied at run time because the input world may have been set or changed after the call was
  // made.
  if (call.cmd == PF_Cmd_RENDER && call.input_record() != nullptr && !call.param_defs.empty()) {
    call.param_defs[0].u.ld = *call.input_record();
  }
  // The pointers are rebuilt for each run, since growing or replacing param_defs in between can
  // move its elements.
  call.params.clear();
  for (PF_ParamDef& def : call.param_defs) {
    call.params.push_back(&def);
  }

  PF_Err result = PF_Err_NONE;
  try {
    // Lives only inside the try block, so it has ended before FinishCall runs, whether the body
    // returned or threw.
    EffectCodeScope effect_code;
    result = body(call);
  } catch (...) {
    FinishCall(call, PF_Err_NONE, true);
    throw;
  }
  FinishCall(call, result, false);
  return result;
}

void Host::FinishCall(Call& call, PF_Err result, bool threw) {
  // Has to come before the early return below, because the store needs its instance with no
  // observers attached too.
  if (call.cmd == PF_Cmd_PARAMS_SETUP) {
    // The instance is made from whatever was added, also when an add failed.
    params_.Instantiate(settings().layer_width, settings().layer_height);
  }
  Observers& told = observers();
  if (!told.any()) {
    return;
  }
  const std::string command = CommandName(call.cmd);
  for (const std::string& leftover : call.Leftovers()) {
    told.Violation(command + ": " + leftover);
  }
  for (const std::string& leftover : worlds_.HeldBy(call.serial())) {
    told.Violation(command + ": " + leftover);
  }
  // Checked only for a setup that succeeded. With 3 parameters added the effect must have answered
  // 4, counting the layer.
  if (call.cmd == PF_Cmd_PARAMS_SETUP && !threw && result == PF_Err_NONE &&
      call.out_data.num_params != params_.Count() + 1) {
    told.Violation("PARAMS_SETUP: num_params " + std::to_string(call.out_data.num_params) +
                   " but " + std::to_string(params_.Count()) + " parameters added");
  }
  told.Served("MainEntry", call.serial(), {threw ? command + " threw" : command, {call.cmd}},
              result);
}

}  // namespace simhost
