/*
 * Loads the frei0r plugin as a host would and makes and reads the frames the tests feed it. The
 * constructor opens the module, resolves its entry points into function pointers and calls
 * f0r_init; the destructor undoes this in reverse. Problems are recorded as test failures, not
 * thrown, so the object exists even when loading failed.
 */
#include "frei0r_module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace plinket_frei0r_testing {

namespace {

// The type is deduced from the pointer being filled, so the cast matches its declaration. A
// missing symbol leaves it null.
template <typename Function>
void Resolve(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  if (function == nullptr) {
    ADD_FAILURE() << "plinket.so exports no " << name;
  }
}

}  // namespace

Frei0rModule::Frei0rModule() {
  handle_ = dlopen(PLINKET_FREI0R_MODULE, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    ADD_FAILURE() << "cannot load " << PLINKET_FREI0R_MODULE << ": " << dlerror();
    return;
  }
  decltype(&f0r_init) init = nullptr;
  Resolve(handle_, "f0r_init", init);
  Resolve(handle_, "f0r_deinit", deinit_);
  Resolve(handle_, "f0r_get_plugin_info", get_plugin_info);
  Resolve(handle_, "f0r_get_param_info", get_param_info);
  Resolve(handle_, "f0r_construct", construct);
  Resolve(handle_, "f0r_destruct", destruct);
  Resolve(handle_, "f0r_set_param_value", set_param_value);
  Resolve(handle_, "f0r_get_param_value", get_param_value);
  Resolve(handle_, "f0r_update", update);
  if (init != nullptr && init() != 1) {
    ADD_FAILURE() << "f0r_init failed";
  }
}

Frei0rModule::~Frei0rModule() {
  if (deinit_ != nullptr) {
    // Must come before dlclose, which may unmap the code it calls.
    deinit_();
  }
  if (handle_ != nullptr) {
    dlclose(handle_);
  }
}

// Returns -1 when no parameter has the name.
int Frei0rModule::Index(const std::string& name) const {
  f0r_plugin_info_t plugin{};
  get_plugin_info(&plugin);
  for (int i = 0; i < plugin.num_params; ++i) {
    f0r_param_info_t info{};
    get_param_info(&info, i);
    if (name == info.name) {
      return i;
    }
  }
  return -1;
}

Frame PatternFrame(int width, int height, int frame, bool varying_alpha) {
  static constexpr unsigned char kAlphas[] = {0, 1, 128, 255, 37, 200, 254};
  Frame pixels(static_cast<std::size_t>(width) * height);
  auto* bytes = reinterpret_cast<unsigned char*>(pixels.data());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = bytes + (static_cast<std::size_t>(y) * width + x) * 4;
      // Values wrap at 256: x = 40 in frame 0 gives 280, stored as 24. Only this channel changes
      // with the frame number.
      p[0] = static_cast<unsigned char>(7 * x + 3 * frame);
      p[1] = static_cast<unsigned char>(5 * y);
      p[2] = static_cast<unsigned char>(x + y);
      p[3] = varying_alpha ? kAlphas[(x + 3 * y) % 7] : 255;
    }
  }
  return pixels;
}

int Channel(const Frame& frame, int width, int x, int y, int channel) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(frame.data());
  // Four bytes per pixel, rows without padding, matching PatternFrame.
  return bytes[(static_cast<std::size_t>(y) * width + x) * 4 + channel];
}

}  // namespace plinket_frei0r_testing
