#include "frei0r/instance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "frei0r/straight_alpha.h"
#include "scene/scene_file.h"
#include "simhost/pixels/input_layer.h"
#include "simhost/run/render_call.h"
#include "simhost/threads/usable_cpus.h"

namespace plinket_frei0r {

namespace {

bool Finite(const f0r_param_color_t& color) {
  return std::isfinite(color.r) && std::isfinite(color.g) && std::isfinite(color.b);
}

const Control* Find(const std::vector<Control>& controls, ControlKind kind) {
  for (const Control& control : controls) {
    if (control.kind == kind) {
      return &control;
    }
  }
  return nullptr;
}

// The index serves module_.controls and values_ alike, as both run in the same order. A control of
// this kind must exist, since a null from Find has no index.
std::size_t IndexOf(const std::vector<Control>& controls, ControlKind kind) {
  return static_cast<std::size_t>(Find(controls, kind) - controls.data());
}

std::string JoinedChoices(const Control& control) {
  std::string joined;
  for (const std::string& choice : control.choices) {
    joined += (joined.empty() ? "" : ", ") + choice;
  }
  return joined;
}

}  // namespace

Instance::Instance(const ModuleState& module, int width, int height, Reporter report)
    : module_(module), width_(width), height_(height), report_(std::move(report)) {
  if (!module_.failure.empty()) {
    throw std::runtime_error(module_.failure);
  }
  if (width <= 0 || height <= 0 || width > 30000 || height > 30000) {
    throw std::runtime_error("a frame of " + std::to_string(width) + " x " +
                             std::to_string(height) + " pixels");
  }
  if (!report_) {
    report_ = [](const std::string& line) { std::cerr << "plinket: " << line << std::endl; };
  }
  for (const Control& control : module_.controls) {
    ControlValue value;
    value.number = control.default_number;
    value.color = control.default_color;
    value.position = control.default_position;
    value.text = control.default_text;
    values_.push_back(value);
  }
  MakeHost();
}

void Instance::MakeHost() {
  // No instrument is attached: nothing reads them, and a frame makes millions of per-pixel calls.
  auto host = std::make_unique<simhost::Host>(module_.entry);
  simhost::HostSettings& settings = host->settings();
  // As the renderer's host: no marks in worlds the effect writes whole before it reads them, and
  // no check of the input for writes, whose world is then the frame's own.
  settings.mark_uncleared_worlds = false;
  settings.check_input_writes = false;
  settings.layer_width = width_;
  settings.layer_height = height_;
  settings.pixel_format = PF_PixelFormat_ARGB32;
  settings.quality = PF_Quality_HI;
  settings.total_time = INT32_MAX;
  // The CPUs the host program may use, not the machine's: ffmpeg under taskset or in a
  // container would otherwise start a thread for every core it cannot run on.
  settings.iterator_threads = simhost::UsableCpus();
  if (const PF_Err err = host->Run(PF_Cmd_PARAMS_SETUP); err != PF_Err_NONE) {
    throw std::runtime_error("the effect's parameter set-up failed with error " +
                             std::to_string(err));
  }
  host_ = std::move(host);
  for (std::size_t i = 0; i < values_.size(); ++i) {
    Push(module_.controls[i], values_[i]);
  }
}

void Instance::Push(const Control& control, const ControlValue& value) {
  simhost::ParamStore& params = host_->params();
  switch (control.kind) {
    case ControlKind::kSlider:
    case ControlKind::kAngle:
      params.SetValue(control.host_index, value.given
                                              ? HostNumber(control, value.number, Native())
                                              : HostNumber(control, control.default_number));
      break;
    case ControlKind::kChoice:
      params.SetValue(control.host_index, HostChoice(value.number));
      break;
    case ControlKind::kColor:
      params.SetValue(control.host_index,
                      simhost::Rgba(HostChannel(value.color.r), HostChannel(value.color.g),
                                    HostChannel(value.color.b)));
      break;
    case ControlKind::kPoint:
      params.SetValue(control.host_index,
                      simhost::LayerPoint{HostCoordinate(value.position.x, width_),
                                          HostCoordinate(value.position.y, height_)});
      break;
    case ControlKind::kPointAxis:
      // Moves its point when set (SetValue).
    case ControlKind::kFrameRate:
    case ControlKind::kSceneFile:
    case ControlKind::kTimeUnit:
    case ControlKind::kNativeUnits:
      // The module's own: read at each update.
      break;
  }
}

void Instance::SetValue(int index, const void* value) {
  if (index < 0 || static_cast<std::size_t>(index) >= values_.size() || value == nullptr) {
    return;
  }
  const Control& control = module_.controls[static_cast<std::size_t>(index)];
  if (control.kind == ControlKind::kPointAxis) {
    SetAxis(static_cast<std::size_t>(index), *static_cast<const double*>(value));
    return;
  }
  ControlValue next = values_[static_cast<std::size_t>(index)];
  switch (control.type) {
    case F0R_PARAM_BOOL:
    case F0R_PARAM_DOUBLE:
      next.number = *static_cast<const double*>(value);
      if (!std::isfinite(next.number)) {
        return;
      }
      next.given = true;
      break;
    case F0R_PARAM_COLOR:
      next.color = *static_cast<const f0r_param_color_t*>(value);
      if (!Finite(next.color)) {
        return;
      }
      break;
    case F0R_PARAM_POSITION:
      next.position = *static_cast<const f0r_param_position_t*>(value);
      if (!std::isfinite(next.position.x) || !std::isfinite(next.position.y)) {
        return;
      }
      break;
    case F0R_PARAM_STRING: {
      const char* text = *static_cast<const char* const*>(value);
      if (text == nullptr) {
        return;
      }
      next.text = text;
      if (!control.choices.empty()) {
        const std::string* choice = FindChoice(control, next.text);
        if (choice == nullptr) {
          ReportOnce(choice_reported_, control.name + " \"" + next.text + "\" is none of " +
                                           JoinedChoices(control) + "; it stays " +
                                           values_[static_cast<std::size_t>(index)].text);
          return;
        }
        next.text = *choice;
      }
      break;
    }
    default:
      return;
  }
  try {
    Push(control, next);
  } catch (const std::exception&) {
    // The host refused it; the control keeps its value.
    return;
  }
  const bool rescaled =
      control.kind == ControlKind::kNativeUnits &&
      (next.number >= 0.5) != (values_[static_cast<std::size_t>(index)].number >= 0.5);
  values_[static_cast<std::size_t>(index)] = std::move(next);
  if (rescaled) {
    // The numbers set before it are read again in the new units, so the order a host sets the
    // controls in does not matter.
    for (std::size_t i = 0; i < values_.size(); ++i) {
      const ControlKind kind = module_.controls[i].kind;
      if (kind == ControlKind::kSlider || kind == ControlKind::kAngle) {
        Push(module_.controls[i], values_[i]);
      }
    }
  }
}

void Instance::SetAxis(std::size_t index, double value) {
  ControlValue& axis = values_[index];
  if (!std::isfinite(value) || value == axis.number) {
    return;
  }
  const Control& control = module_.controls[index];
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const Control& point = module_.controls[i];
    if (point.kind == ControlKind::kPoint && point.host_index == control.host_index) {
      ControlValue moved = values_[i];
      (control.axis == 0 ? moved.position.x : moved.position.y) = value;
      try {
        Push(point, moved);
      } catch (const std::exception&) {
        return;
      }
      values_[i] = moved;
    }
  }
  axis.number = value;
}

bool Instance::Native() const {
  return values_[IndexOf(module_.controls, ControlKind::kNativeUnits)].number >= 0.5;
}

void Instance::GetValue(int index, void* value) const {
  if (index < 0 || static_cast<std::size_t>(index) >= values_.size() || value == nullptr) {
    return;
  }
  const ControlValue& current = values_[static_cast<std::size_t>(index)];
  switch (module_.controls[static_cast<std::size_t>(index)].type) {
    case F0R_PARAM_BOOL:
    case F0R_PARAM_DOUBLE: {
      const Control& control = module_.controls[static_cast<std::size_t>(index)];
      const bool scaled = control.kind == ControlKind::kSlider ||
                          control.kind == ControlKind::kAngle ||
                          control.kind == ControlKind::kFrameRate;
      *static_cast<double*>(value) = !current.given && scaled && Native()
                                         ? HostNumber(control, control.default_number)
                                         : current.number;
      break;
    }
    case F0R_PARAM_COLOR:
      *static_cast<f0r_param_color_t*>(value) = current.color;
      break;
    case F0R_PARAM_POSITION:
      *static_cast<f0r_param_position_t*>(value) = current.position;
      break;
    case F0R_PARAM_STRING:
      // frei0r hands out the instance's own text, valid until the next set.
      *static_cast<const char**>(value) = current.text.c_str();
      break;
    default:
      break;
  }
}

bool Instance::UsesSceneLights() const {
  for (std::size_t i = 0; i < values_.size(); ++i) {
    // Found by name because kChoice does not tell one popup from another.
    if (module_.controls[i].name == "Using") {
      return values_[i].number >= 0.5;
    }
  }
  return false;
}

void Instance::LoadSceneIfChanged() {
  const std::size_t scene = IndexOf(module_.controls, ControlKind::kSceneFile);
  // An empty name stands for the effect's own light, so switching the scene lights off is also a
  // change and rebuilds the host.
  const std::string wanted = UsesSceneLights() ? values_[scene].text : std::string();
  if (wanted == scene_loaded_) {
    return;
  }
  // The host's composition only grows, so another scene starts from a fresh instance.
  MakeHost();
  // Recorded before the file is read, so an unreadable scene is not tried again at every frame.
  // Names are compared, not contents.
  scene_loaded_ = wanted;
  scene_reported_ = false;
  if (wanted.empty()) {
    return;
  }
  try {
    plinket::AddSceneToComposition(plinket::ReadSceneFile(wanted), host_->composition());
  } catch (const std::exception& error) {
    // The failure may come after some lights were added, so the fallback needs another fresh host.
    MakeHost();
    ReportOnce(scene_reported_, std::string(error.what()) + "; the effect's own light is used");
  }
}

double Instance::SecondsPerHostUnit(double automatic) const {
  const std::string& unit = values_[IndexOf(module_.controls, ControlKind::kTimeUnit)].text;
  if (unit == kTimeUnitSeconds) {
    return 1.0;
  }
  return unit == kTimeUnitMilliseconds ? 0.001 : automatic;
}

FrameClock Instance::Clock() const {
  const std::size_t rate = IndexOf(module_.controls, ControlKind::kFrameRate);
  const Control& control = module_.controls[rate];
  const ControlValue& value = values_[rate];
  return ClockForRate(value.given ? HostNumber(control, value.number, Native())
                                  : HostNumber(control, control.default_number));
}

double Instance::HostNumberOf(const std::string& name) const {
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (module_.controls[i].name == name) {
      return HostNumber(module_.controls[i], values_[i].number);
    }
  }
  return 0;
}

void Instance::SayWhenAFrameIsAStorm(const FrameClock& clock) {
  // Each past frame of the longevity window replays Drip Rate x 20 drops. Within the sliders'
  // ranges a frame replays at most 5 x 20 x 6 s x 1000 fps = 600000 of them.
  constexpr double kStorm = 1'000'000;
  const double drip_rate = HostNumberOf("Drip Rate");
  const double longevity = HostNumberOf("Longevity (sec)");
  const double frames_per_second = static_cast<double>(clock.time_scale) / clock.time_step;
  const double drops = drip_rate * 20 * longevity * frames_per_second;
  if (storm_reported_ || !(drops >= kStorm)) {
    return;
  }
  char line[320];
  std::snprintf(line, sizeof line,
                "Drip Rate %g and Longevity (sec) %g at %g frames per second replay about %.0f "
                "drops for every frame, which takes minutes or hours a frame (frei0r values are "
                "0..1 of each slider; reported once)",
                drip_rate, longevity, frames_per_second, drops);
  ReportOnce(storm_reported_, line);
}

// The caller passes the flag that belongs to its kind of report. A new scene clears
// scene_reported_; render_reported_ stays set for the instance's life.
void Instance::ReportOnce(bool& reported, const std::string& line) {
  if (!reported) {
    reported = true;
    report_(line);
  }
}

void Instance::Update(double seconds, const std::uint32_t* frame, std::uint32_t* out) {
  const std::size_t bytes = static_cast<std::size_t>(width_) * height_ * 4;
  PF_Err err = PF_Err_NONE;
  std::string failure;
  try {
    LoadSceneIfChanged();
    const FrameClock clock = Clock();
    SayWhenAFrameIsAStorm(clock);
    simhost::HostSettings& settings = host_->settings();
    settings.time_scale = clock.time_scale;
    settings.time_step = clock.time_step;
    settings.local_time_step = clock.time_step;

    const simhost::InputLayer layer(PremultipliedWorld(frame, width_, height_));
    simhost::RenderRequest request;
    request.layer = &layer;
    request.pixel_format = PF_PixelFormat_ARGB32;
    request.path = simhost::RenderPath::kSmart;
    request.time = clock.HostTime(std::isfinite(seconds) ? seconds : 0.0);
    // The effect writes every pixel of its output.
    request.clear_output = false;
    // Each row the pixel iterator finishes goes straight into the frame on the thread that
    // wrote it, while it is still in that thread's cache: no pass of its own over the output.
    // The iterator's rows are the effect's last writes into its output; rows it did not write
    // (the copy when there is nothing to ripple) are converted after the render.
    // A frame rendered in place keeps its input until the render has succeeded, so that a
    // failed one can pass it through.
    rows_out_.assign(static_cast<std::size_t>(height_), 0);
    if (frame != out) {
      request.output_row = [&](const simhost::World& output, A_long y) {
        if (output.width() == width_ && output.height() == height_) {
          WriteStraightRow(output, y, out);
          rows_out_[static_cast<std::size_t>(y)] = 1;
        }
      };
    }
    simhost::RenderResult result = simhost::RenderFrame(*host_, request);
    err = result.err;
    if (err == PF_Err_NONE && result.output && result.output->width() == width_ &&
        result.output->height() == height_) {
      if (std::find(rows_out_.begin(), rows_out_.end(), 0) != rows_out_.end()) {
        WriteStraight(*result.output, out);
      }
      return;
    }
    failure = err != PF_Err_NONE ? "the effect failed with error " + std::to_string(err)
                                 : "the host made no output of the frame's size";
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (frame != out) {
    std::memmove(out, frame, bytes);
  }
  ReportOnce(render_reported_, "frame at " + std::to_string(seconds) + " s: " + failure +
                                   "; the input passes through (reported once)");
}

}  // namespace plinket_frei0r
