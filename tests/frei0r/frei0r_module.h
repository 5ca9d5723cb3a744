// plinket.so loaded from its file the way a frei0r host loads it (dlopen, the f0r_* functions
// resolved by name), and frames for it: RGBA8888 rows whose colours encode their coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frei0r/frei0r_api.h"

namespace plinket_frei0r_testing {

class Frei0rModule {
 public:
  // Loads PLINKET_FREI0R_MODULE and calls f0r_init; aborts the test on failure.
  Frei0rModule();
  ~Frei0rModule();
  Frei0rModule(const Frei0rModule&) = delete;
  Frei0rModule& operator=(const Frei0rModule&) = delete;

  // The index of the control of this name, or -1.
  int Index(const std::string& name) const;

  decltype(&f0r_get_plugin_info) get_plugin_info = nullptr;
  decltype(&f0r_get_param_info) get_param_info = nullptr;
  decltype(&f0r_construct) construct = nullptr;
  decltype(&f0r_destruct) destruct = nullptr;
  decltype(&f0r_set_param_value) set_param_value = nullptr;
  decltype(&f0r_get_param_value) get_param_value = nullptr;
  decltype(&f0r_update) update = nullptr;

 private:
  void* handle_ = nullptr;
  decltype(&f0r_deinit) deinit_ = nullptr;
};

using Frame = std::vector<std::uint32_t>;

// Straight RGBA: red = 7x + 3 frame, green = 5y, blue = x + y (mod 256); alpha opaque, or
// when varying_alpha 0, 1, 128, 255 and others by position.
Frame PatternFrame(int width, int height, int frame = 0, bool varying_alpha = false);

// A channel of pixel (x, y): 0 red, 1 green, 2 blue, 3 alpha.
int Channel(const Frame& frame, int width, int x, int y, int channel);

}  // namespace plinket_frei0r_testing
