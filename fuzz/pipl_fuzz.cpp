// The property list reader on arbitrary bytes: a list is either read or refused with a
// PiplError, never read past its end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "simhost/module/pipl_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly size bytes, so a read one past the end is a heap overflow ASan sees.
  const std::vector<unsigned char> bytes(data, data + size);
  try {
    const simhost::PiplInfo info = simhost::ParsePipl(bytes.data(), bytes.size());
    (void)info.category();
    (void)simhost::UnpackVersion(info.version);
  } catch (const simhost::PiplError&) {
  }
  return 0;
}
