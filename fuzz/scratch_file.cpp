/*
 * Gives readers that open a path a real file for each in-memory input. The first write creates the
 * folder through a function-local static, and that object's destructor deletes it with its
 * contents.
 */
#include "fuzz/scratch_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace plinket_fuzz {
namespace {

namespace fs = std::filesystem;

class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) {
      base = "/tmp";
    }
    // The process id keeps fuzzing processes that run side by side out of each other's input:
    // process 4242 uses plinket_fuzz_4242.
    path_ = base / ("plinket_fuzz_" + std::to_string(getpid()));
    fs::create_directories(path_, error);
    if (error) {
      std::fprintf(stderr, "cannot make %s: %s\n", path_.c_str(), error.message().c_str());
      std::abort();
    }
  }
  ~ScratchFolder() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  // A copy's destructor would delete the folder while the original still hands out paths in it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

std::string WriteScratchFile(const std::uint8_t* data, std::size_t size,
                             const std::string& extension) {
  static const ScratchFolder folder;
  const fs::path path = folder.path() / ("input" + extension);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes the buffer, so a disk that fills up only then still fails the test below.
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
  return path.string();
}

}  // namespace plinket_fuzz
