#include "renderer/image_io/whole_file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

#include "renderer/base/run_failure.h"

namespace plinket {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBufferBytes = std::size_t{1} << 18;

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

WholeFileWriter::WholeFileWriter(std::string path)
    : IOProxy(path, Write), path_(std::move(path)), temporary_(TemporaryPathFor(path_)) {
  // Before the file is made: a constructor that throws leaves nothing to remove.
  buffered_.reserve(kBufferBytes);
  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    throw RunError("cannot write \"" + path_ +
                   "\": " + std::error_code(errno, std::generic_category()).message());
  }
}

WholeFileWriter::~WholeFileWriter() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temporary_.c_str());
  }
}

std::size_t WholeFileWriter::write(const void* buffer, std::size_t size) {
  const std::size_t written = pwrite(buffer, size, m_pos);
  m_pos += static_cast<std::int64_t>(written);
  return written;
}

std::size_t WholeFileWriter::pwrite(const void* buffer, std::size_t size, std::int64_t offset) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  const bool follows = offset == buffered_at_ + static_cast<std::int64_t>(buffered_.size());
  if (!follows || buffered_.size() + size > kBufferBytes) {
    PutBuffered();
    buffered_at_ = offset;
  }
  if (size >= kBufferBytes) {
    Put(bytes, size, offset);
    buffered_at_ = offset + static_cast<std::int64_t>(size);
  } else {
    buffered_.insert(buffered_.end(), bytes, bytes + size);
  }
  end_ = std::max(end_, static_cast<std::size_t>(offset) + size);
  // The writer is told every byte went: what failed is reported by Finish.
  return size;
}

void WholeFileWriter::PutBuffered() {
  Put(buffered_.data(), buffered_.size(), buffered_at_);
  buffered_.clear();
}

void WholeFileWriter::Put(const unsigned char* bytes, std::size_t size, std::int64_t offset) {
  std::size_t written = 0;
  while (error_ == 0 && written < size) {
    const ssize_t n = ::pwrite(fd_, bytes + written, size - written,
                               static_cast<off_t>(offset) + static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // A write that takes nothing without an error is a full disk all the same.
    if (n <= 0) {
      error_ = n < 0 ? errno : ENOSPC;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
}

void WholeFileWriter::Finish() {
  PutBuffered();
  const int fd = std::exchange(fd_, -1);
  if (error_ != 0) {
    ::close(fd);
    Fail(path_, temporary_, error_);
  }
  // Some filesystems report a full disk only when the data reach it.
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    Fail(path_, temporary_, error);
  }
  if (::close(fd) != 0) {
    Fail(path_, temporary_, errno);
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    Fail(path_, temporary_, errno);
  }
}

void WriteWholeFile(const std::vector<unsigned char>& bytes, const std::string& path) {
  WholeFileWriter file(path);
  file.write(bytes.data(), bytes.size());
  file.Finish();
}

}  // namespace plinket
