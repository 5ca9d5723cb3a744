/*
 * Wraps an anonymous memory file that is written through its name and read back whole.
 */
#include "renderer/image_io/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

namespace plinket {

MemoryFile::MemoryFile() : fd_(::memfd_create("plinket-frame", MFD_CLOEXEC)) {}

MemoryFile::~MemoryFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

std::vector<unsigned char> MemoryFile::Bytes() const {
  std::vector<unsigned char> bytes;
  unsigned char block[65536];
  // pread starts from 0 wherever the descriptor's own offset stands; a failed read ends the loop
  // as the file's end does.
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd_, block, sizeof block, at);
    if (n <= 0) {
      return bytes;
    }
    bytes.insert(bytes.end(), block, block + n);
    at += n;
  }
}

}  // namespace plinket
