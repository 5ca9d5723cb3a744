/*
 * Asks the dynamic linker which library or program holds the calling address and picks the time
 * factor from that file's base name; an address it cannot place counts as seconds.
 */
#include "frei0r/host_time_unit.h"

#include <dlfcn.h>

namespace plinket_frei0r {

double SecondsPerHostUnitOf(std::string_view object_file) {
  const std::size_t slash = object_file.rfind('/');
  const std::string_view base =
      slash == std::string_view::npos ? object_file : object_file.substr(slash + 1);
  // The prefix also takes versioned names such as libavfilter.so.9.
  if (base.starts_with("libavfilter") || base == "ffmpeg") {
    return 1.0 / 1000.0;
  }
  return 1.0;
}

double SecondsPerHostUnit(const void* caller) {
  Dl_info info{};
  if (caller == nullptr || dladdr(caller, &info) == 0 || info.dli_fname == nullptr) {
    return 1.0;
  }
  return SecondsPerHostUnitOf(info.dli_fname);
}

}  // namespace plinket_frei0r
