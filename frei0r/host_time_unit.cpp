#include "frei0r/host_time_unit.h"

#include <dlfcn.h>
#include <link.h>

#include <cctype>

namespace plinket_frei0r {

namespace {

// A function every libavfilter has exported since its first versions.
constexpr const char* kFilterLibrarySymbol = "avfilter_version";

// Whether object itself (not a library it loads) defines libavfilter's own function. The main
// program is searched through the global scope, any other object through its own handle; either
// way the definition found must lie in object.
bool DefinesFilterLibrary(link_map* object) {
  const bool main_program = object->l_name == nullptr || object->l_name[0] == '\0';
  void* handle =
      main_program ? dlopen(nullptr, RTLD_LAZY) : dlopen(object->l_name, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) {
    return false;
  }
  bool defines = false;
  if (void* symbol = dlsym(handle, kFilterLibrarySymbol)) {
    Dl_info info{};
    link_map* owner = nullptr;
    defines = dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) != 0 &&
              owner == object;
  }
  dlclose(handle);
  return defines;
}

}  // namespace

bool IsFfmpegProgramName(std::string_view program_file) {
  const std::size_t slash = program_file.rfind('/');
  const std::string_view base =
      slash == std::string_view::npos ? program_file : program_file.substr(slash + 1);
  for (const std::string_view tool : {"ffmpeg", "ffplay", "ffprobe"}) {
    if (base.starts_with(tool) &&
        (base.size() == tool.size() ||
         std::isalnum(static_cast<unsigned char>(base[tool.size()])) == 0)) {
      return true;
    }
  }
  return false;
}

double SecondsPerHostUnit(const void* caller) {
  Dl_info info{};
  link_map* object = nullptr;
  if (caller == nullptr ||
      dladdr1(caller, &info, reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) == 0 ||
      object == nullptr) {
    return 1.0;
  }
  if (DefinesFilterLibrary(object)) {
    return 1.0 / 1000.0;
  }
  // A program linked with libavfilter whole need not export it; ffmpeg's own tools are known by
  // name (dladdr names the main program by the name it was started with).
  const bool main_program = object->l_name == nullptr || object->l_name[0] == '\0';
  if (main_program && info.dli_fname != nullptr && IsFfmpegProgramName(info.dli_fname)) {
    return 1.0 / 1000.0;
  }
  return 1.0;
}

}  // namespace plinket_frei0r
