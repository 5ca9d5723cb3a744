#include "renderer/whole_file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include "renderer/run_failure.h"

namespace plinket {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& path, const std::string& temporary, int error) {
  ::unlink(temporary.c_str());
  throw RunError("cannot write \"" + path +
                 "\": " + std::error_code(error, std::generic_category()).message());
}

}  // namespace

std::string TemporaryPathFor(const std::string& path) {
  const fs::path target(path);
  const std::string file = target.filename().string();
  const std::string tail = ".part" + std::to_string(::getpid());
  // Built by appending: GCC 12 at -O3 warns falsely about "." + std::string (its bug 105329).
  std::string name = ".";
  // A file name the filesystem takes must not fail for its temporary's longer name: past the
  // usual 255-byte limit the name is cut and a hash of the whole of it keeps it apart from the
  // temporaries of other frames whose names begin alike.
  constexpr std::size_t kNameMax = 255;
  if (1 + file.size() + tail.size() <= kNameMax) {
    name += file;
  } else {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(file));
    name += file.substr(0, kNameMax - 1 - tail.size() - 17);
    name += '.';
    name += hash;
  }
  name += tail;
  return (target.parent_path() / name).string();
}

void WriteWholeFile(const std::vector<unsigned char>& bytes, const std::string& path) {
  const std::string temporary = TemporaryPathFor(path);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    throw RunError("cannot write \"" + path +
                   "\": " + std::error_code(errno, std::generic_category()).message());
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      // A write that takes nothing without an error is a full disk all the same.
      const int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      Fail(path, temporary, error);
    }
    written += static_cast<std::size_t>(n);
  }
  // Some filesystems report a full disk only when the data reach it.
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    Fail(path, temporary, error);
  }
  if (::close(fd) != 0) {
    Fail(path, temporary, errno);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    Fail(path, temporary, errno);
  }
}

}  // namespace plinket
