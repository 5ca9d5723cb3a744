/*
 * Finds a shared object, loads it with dlopen, looks up one entry point in it and passes the
 * command line on. The entry's result becomes the caller's; a failed load or a missing entry
 * throws RunError.
 */
#include "renderer/run/file_commands.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "renderer/base/run_failure.h"

namespace plinket {

namespace {

std::string FileCommandsPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without the link's target only the bare name is left; having no slash, it makes dlopen use the
  // loader's search path.
  return error ? std::string("plinket_files.so")
               : (self.parent_path() / "plinket_files.so").string();
}

}  // namespace

int RunFileCommand(const CommandLine& line) {
  const std::string path = FileCommandsPath();
  // Never unloaded: the run's threads and static objects live until the program ends.
  void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    throw RunError("cannot load the program's file commands " + path + ": " +
                   (why != nullptr ? why : "unknown error"));
  }
  const auto entry = reinterpret_cast<FileCommandEntry>(::dlsym(handle, kFileCommandsEntry));
  if (entry == nullptr) {
    throw RunError(path + " has no entry point " + kFileCommandsEntry);
  }
  return entry(line);
}

}  // namespace plinket
