/*
 * Finds left temporaries by building this process's own temporary name for a frame, cutting the
 * pid off and looking the prefix up in the folder's sorted names. A match goes when its pid
 * belongs to no running process. The listings stay in folders_, so files that appear after a
 * folder's first listing are not seen.
 */
#include "renderer/image_io/left_temporaries.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "renderer/base/number_text.h"
#include "renderer/image_io/whole_file_write.h"

namespace plinket {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTail = ".part";

std::vector<std::string> TemporaryNamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be read gives the names found so far, not an error.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.size() > 1 && name[0] == '.' && name.find(kTail) != std::string::npos) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A pid beyond any the system gives is no process's.
bool Running(std::int64_t pid) {
  // Signal 0 only tests the pid. A failure other than ESRCH, such as EPERM for another user's
  // process, counts as running, so the file stays.
  return pid > 0 && pid <= 0x7fffffff &&
         (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

}  // namespace

int LeftTemporaries::RemoveFor(const std::string& path) {
  const fs::path ours(TemporaryPathFor(path));
  const std::string own_name = ours.filename().string();
  // What every process's temporary of this frame starts with; its pid follows.
  const std::string prefix = own_name.substr(0, own_name.rfind(kTail) + std::string(kTail).size());
  const fs::path folder = ours.parent_path().empty() ? fs::path(".") : ours.parent_path();
  auto listed = folders_.find(folder.string());
  if (listed == folders_.end()) {
    listed = folders_.emplace(folder.string(), TemporaryNamesIn(folder)).first;
  }
  int removed = 0;
  const std::vector<std::string>& names = listed->second;
  // Sorting puts names with one prefix side by side, so the scan ends at the first mismatch.
  for (auto name = std::lower_bound(names.begin(), names.end(), prefix);
       name != names.end() && name->compare(0, prefix.size(), prefix) == 0; ++name) {
    const std::string_view digits = std::string_view(*name).substr(prefix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
      continue;
    }
    const std::optional<std::int64_t> pid = ParseInteger(digits);
    std::error_code error;
    // A name removed earlier is still in the list; remove then gives false and it is not counted
    // twice.
    if (pid && !Running(*pid) && fs::remove(folder / *name, error)) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace plinket
