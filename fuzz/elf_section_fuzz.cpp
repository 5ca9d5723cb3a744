// The module file's ELF section reader on arbitrary files, and the property list it finds: each
// either comes out or is refused with the reader's own error, in bounded time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/scratch_file.h"
#include "simhost/module/module.h"
#include "simhost/module/pipl_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = plinket_fuzz::WriteScratchFile(data, size, ".so");
  try {
    const std::vector<unsigned char> pipl =
        simhost::ReadElfSection(path, simhost::kPiplSectionName);
    (void)simhost::ParsePipl(pipl.data(), pipl.size());
  } catch (const simhost::ModuleError&) {
  } catch (const simhost::PiplError&) {
  }
  return 0;
}
