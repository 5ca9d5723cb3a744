// A file that lives in memory, for the image library's writers that want a file name rather than
// a stream to write to; its bytes once written. Closed with the object.
#pragma once

#include <string>
#include <vector>

namespace plinket {

class MemoryFile {
 public:
  MemoryFile();
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // Whether the system gave the file.
  bool ok() const { return fd_ >= 0; }
  // A name the file is opened by.
  std::string Name() const { return "/proc/self/fd/" + std::to_string(fd_); }
  std::vector<unsigned char> Bytes() const;

 private:
  int fd_;
};

}  // namespace plinket
