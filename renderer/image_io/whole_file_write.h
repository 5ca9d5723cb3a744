// Files that appear whole or not at all: the bytes go to a temporary name in the target's
// folder with every write checked (a full disk or a file-size limit fails part-way, and
// nothing else would say so), are flushed to the disk, and only then take the final name.
#pragma once

#include <OpenImageIO/filesystem.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plinket {

// A whole file written as its bytes come, for the image library's writers to write through:
// what it is given goes straight to the temporary name, so a large frame's file is not held in
// memory too. A failed write is kept rather than told to the writer (some writers would not
// check, one would end the process) and Finish reports it; a file not finished is removed.
class WholeFileWriter : public OIIO::Filesystem::IOProxy {
 public:
  // Throws RunError naming path when the temporary cannot be made.
  explicit WholeFileWriter(std::string path);
  ~WholeFileWriter() override;
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  const char* proxytype() const override { return "wholefile"; }
  std::size_t write(const void* buffer, std::size_t size) override;
  std::size_t pwrite(const void* buffer, std::size_t size, std::int64_t offset) override;
  std::size_t size() const override { return end_; }

  // Flushes the bytes to the disk and gives the file its name; throws RunError naming the path
  // and the system's reason when a write, the flush, the close or the rename failed.
  void Finish();

 private:
  // Writes bytes at offset to the file, keeping the first failure.
  void Put(const unsigned char* bytes, std::size_t size, std::int64_t offset);
  void PutBuffered();

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  // The writers hand over a few bytes at a time (a PNG chunk's header, its checksum): those
  // that follow one another are gathered into one write.
  std::vector<unsigned char> buffered_;
  std::int64_t buffered_at_ = 0;
  // The first failed write's error, 0 while none failed.
  int error_ = 0;
  std::size_t end_ = 0;
};

// The temporary name a file is written under before the rename.
std::string TemporaryPathFor(const std::string& path);

// Writes bytes to path; throws RunError naming path and the system's reason when a write, the
// flush, the close or the rename fails, leaving nothing at path's temporary name.
void WriteWholeFile(const std::vector<unsigned char>& bytes, const std::string& path);

}  // namespace plinket
