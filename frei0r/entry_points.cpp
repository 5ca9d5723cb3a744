// The frei0r 1.2 filter interface of plinket.so. Nothing thrown inside crosses into the host: a
// failure answers as frei0r lets it (0 from f0r_init, no instance from f0r_construct) or, in
// f0r_update, passes the frame through.
#include "frei0r/frei0r_api.h"

#include <cstdio>
#include <exception>
#include <new>

#include "frei0r/host_time_unit.h"
#include "frei0r/instance.h"
#include "frei0r/module_state.h"

#define PLINKET_FREI0R_EXPORT extern "C" __attribute__((visibility("default")))

using plinket_frei0r::Instance;
using plinket_frei0r::TheModule;

namespace {

struct Frei0rInstance {
  Instance instance;
  // The unit Time Unit's automatic choice stands for, decided at the first update: the host
  // that calls is the same for the instance's life.
  double automatic_seconds_per_unit = 0;
};

}  // namespace

PLINKET_FREI0R_EXPORT int f0r_init() {
  return TheModule().failure.empty() ? 1 : 0;
}

PLINKET_FREI0R_EXPORT void f0r_deinit() {
  // The module's state is read-only and lives until the library is unloaded.
}

PLINKET_FREI0R_EXPORT void f0r_get_plugin_info(f0r_plugin_info_t* info) {
  if (info == nullptr) {
    return;
  }
  const auto& module = TheModule();
  info->name = "plinket";
  info->author = "Plinket";
  info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
  info->color_model = F0R_COLOR_MODEL_RGBA8888;
  info->frei0r_version = FREI0R_MAJOR_VERSION;
  info->major_version = module.major_version;
  info->minor_version = module.minor_version;
  info->num_params = static_cast<int>(module.controls.size());
  info->explanation = module.explanation.c_str();
}

PLINKET_FREI0R_EXPORT void f0r_get_param_info(f0r_param_info_t* info, int param_index) {
  const auto& controls = TheModule().controls;
  if (info == nullptr || param_index < 0 ||
      static_cast<std::size_t>(param_index) >= controls.size()) {
    return;
  }
  const auto& control = controls[static_cast<std::size_t>(param_index)];
  info->name = control.name.c_str();
  info->type = control.type;
  info->explanation = control.explanation.c_str();
}

PLINKET_FREI0R_EXPORT f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
  try {
    return new Frei0rInstance{
        Instance(TheModule(), static_cast<int>(width), static_cast<int>(height)), 0};
  } catch (const std::exception& error) {
    std::fprintf(stderr, "plinket: cannot make an instance: %s\n", error.what());
    return nullptr;
  }
}

PLINKET_FREI0R_EXPORT void f0r_destruct(f0r_instance_t instance) {
  delete static_cast<Frei0rInstance*>(instance);
}

PLINKET_FREI0R_EXPORT void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param,
                                               int param_index) {
  if (instance != nullptr) {
    static_cast<Frei0rInstance*>(instance)->instance.SetValue(param_index, param);
  }
}

PLINKET_FREI0R_EXPORT void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param,
                                               int param_index) {
  if (instance != nullptr) {
    static_cast<Frei0rInstance*>(instance)->instance.GetValue(param_index, param);
  }
}

PLINKET_FREI0R_EXPORT void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe,
                                      uint32_t* outframe) {
  if (instance == nullptr || inframe == nullptr || outframe == nullptr) {
    return;
  }
  auto* self = static_cast<Frei0rInstance*>(instance);
  if (self->automatic_seconds_per_unit == 0) {
    self->automatic_seconds_per_unit =
        plinket_frei0r::SecondsPerHostUnit(__builtin_return_address(0));
  }
  try {
    self->instance.Update(
        time * self->instance.SecondsPerHostUnit(self->automatic_seconds_per_unit), inframe,
        outframe);
  } catch (...) {
    // Only a report that could not be written gets here; the frame was already passed on.
  }
}
