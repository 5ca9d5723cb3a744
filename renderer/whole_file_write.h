// Files that appear whole or not at all: the bytes go to a temporary name in the target's
// folder with every write checked (a full disk or a file-size limit fails part-way, and
// nothing else would say so), are flushed to the disk, and only then take the final name.
#pragma once

#include <string>
#include <vector>

namespace plinket {

// The temporary name a file is written under before the rename.
std::string TemporaryPathFor(const std::string& path);

// Writes bytes to path; throws RunError naming path and the system's reason when a write, the
// flush, the close or the rename fails, leaving nothing at path's temporary name.
void WriteWholeFile(const std::vector<unsigned char>& bytes, const std::string& path);

}  // namespace plinket
