// A file known by what it is rather than by how its name is spelled: the device and the inode
// its path leads to, after symbolic links. Two names are one file when their identities match,
// whether they differ by "..", a symbolic link or a hard link.
#pragma once

#include <sys/types.h>

#include <compare>
#include <optional>
#include <string>

namespace plinket {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file path leads to, or nothing when there is no such file.
std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace plinket
