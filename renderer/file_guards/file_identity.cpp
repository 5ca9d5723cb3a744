/*
 * Asks stat, which follows symbolic links, for a path's device and inode; any failure gives
 * nothing.
 */
#include "renderer/file_guards/file_identity.h"

#include <sys/stat.h>

namespace plinket {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return FileIdentity{status.st_dev, status.st_ino};
}

}  // namespace plinket
