#include "renderer/frames/frame_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "renderer/base/run_failure.h"

namespace plinket {

FrameLog::FrameLog(const std::optional<std::string>& path) {
  if (!path) {
    return;
  }
  path_ = *path;
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  std::error_code ignored;
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, ignored);
  }
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    throw RunError("--log-json \"" + path_ + "\" cannot be opened: " + std::strerror(errno));
  }
}

FrameLog::~FrameLog() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void FrameLog::Record(std::int64_t frame, const std::string& file, double milliseconds,
                      const std::string& result, const std::string& error) {
  if (fd_ < 0) {
    return;
  }
  nlohmann::ordered_json record = {{"frame", frame},
                                   {"file", file},
                                   {"ms", std::round(milliseconds * 1000) / 1000},
                                   {"result", result}};
  if (!error.empty()) {
    record["error"] = error;
  }
  // A file name need not be UTF-8; such bytes are replaced rather than making the record fail.
  const std::string line =
      record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  std::lock_guard lock(mutex_);
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t sent = ::write(fd_, line.data() + written, line.size() - written);
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent <= 0) {
      throw RunError("--log-json \"" + path_ + "\" cannot be written: " + std::strerror(errno));
    }
    written += static_cast<std::size_t>(sent);
  }
}

}  // namespace plinket
