// A file holding the fuzzer's current input, for readers that take a path rather than bytes.
// It lives in a folder of its own under the temporary directory, made once per process and
// removed when the process ends; each input overwrites the last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plinket_fuzz {

// Writes the bytes to a file whose name ends in extension (e.g. ".png", or "" for none) and
// returns its path. Aborts if the file cannot be written, since the run would test nothing.
std::string WriteScratchFile(const std::uint8_t* data, std::size_t size,
                             const std::string& extension);

}  // namespace plinket_fuzz
