#include "renderer/frames/frame_log.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <utility>

#include "renderer/base/run_failure.h"
#include "renderer/base/utc_time.h"

namespace plinket {

FrameLog::FrameLog(const std::optional<std::string>& path, std::function<bool()> give_up,
                   TaskIdentity identity)
    : give_up_(std::move(give_up)), identity_(std::move(identity)) {
  if (!path) {
    return;
  }
  path_ = *path;
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  std::error_code ignored;
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, ignored);
  }
  // A FIFO opened for writing would wait in open() for a reader, where no signal reaches it.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd_ < 0 && errno == ENXIO) {
    throw RunError("--log-json \"" + path_ + "\" is a FIFO that no program reads");
  }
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
  // The frame's time is measured on the steady clock; the wall clock only places it.
  const auto ended = std::chrono::system_clock::now();
  const auto started =
      ended - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                  std::chrono::duration<double, std::milli>(std::max(milliseconds, 0.0)));
  record["started"] = UtcTimeText(started);
  record["ended"] = UtcTimeText(ended);
  const std::pair<const char*, const std::string*> identity[] = {
      {"host", &identity_.host},
      {"job", &identity_.job},
      {"array_job", &identity_.array_job},
      {"task", &identity_.array_task},
      {"chunk", &identity_.chunk}};
  for (const auto& [name, value] : identity) {
    if (!value->empty()) {
      record[name] = *value;
    }
  }
  // A file name need not be UTF-8; such bytes are replaced rather than making the record fail.
  Append(record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void FrameLog::Append(const std::string& record) {
  if (fd_ < 0) {
    return;
  }
  const std::string line = record + "\n";
  std::lock_guard lock(mutex_);
  constexpr auto kGrace = std::chrono::seconds(2);
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t sent = ::write(fd_, line.data() + written, line.size() - written);
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    // A pipe's reader that is not reading: waited for in short steps, so that a signal that
    // ends the run is heard. A slow reader still gets the record, within a grace.
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!giving_up_ && give_up_ && give_up_()) {
        giving_up_ = std::chrono::steady_clock::now() + kGrace;
      }
      if (giving_up_ && std::chrono::steady_clock::now() > *giving_up_) {
        throw RunError("--log-json \"" + path_ + "\": its reader took no more records");
      }
      pollfd ready{fd_, POLLOUT, 0};
      ::poll(&ready, 1, 50);
      continue;
    }
    if (sent <= 0) {
      throw RunError("--log-json \"" + path_ + "\" cannot be written: " + std::strerror(errno));
    }
    written += static_cast<std::size_t>(sent);
  }
}

}  // namespace plinket
