/*
 * Starts from the standard library's CPU count, replaces it on Linux with the size of the affinity
 * mask, and lowers that to the tightest control group quota. ControlGroupLimit reads the quota
 * files and hands their text to CpusOfQuota; a missing file or unparsable text counts as no limit.
 * Nothing is cached, so each UsableCpus call asks the system again.
 */
#include "simhost/threads/usable_cpus.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace simhost {

namespace {

// The whole text must be one number: "max", an empty text or trailing characters give none.
std::optional<long long> WholeNumber(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

#if defined(__linux__)

std::string FirstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// The tightest CPU quota of this process's control groups and of every group above them: a
// limit set on a parent (a container, a batch job) holds for all that run inside it. Each line
// of /proc/self/cgroup is "ID:CONTROLLERS:PATH"; cgroup v2 is "0::PATH".
std::optional<int> ControlGroupLimit() {
  std::optional<int> tightest;
  std::ifstream groups("/proc/self/cgroup");
  for (std::string line; std::getline(groups, line);) {
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) {
      continue;
    }
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const bool v2 = controllers.empty() && line.compare(0, first, "0") == 0;
    // The added commas make the match cover a whole name: "cpu,cpuacct" matches, "cpuset" does
    // not.
    const bool v1 = ("," + controllers + ",").find(",cpu,") != std::string::npos;
    if (!v2 && !v1) {
      continue;
    }
    const std::string root = v2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/" + controllers;
    // For "/a/b" this reads the folders root + "/a/b", root + "/a" and root itself, then stops.
    for (std::string path = line.substr(second + 1);;) {
      const std::string folder = root + (path == "/" ? std::string() : path);
      const std::optional<int> cpus =
          v2 ? CpusOfQuota(FirstLine(folder + "/cpu.max"))
             : CpusOfQuota(FirstLine(folder + "/cpu.cfs_quota_us") + " " +
                           FirstLine(folder + "/cpu.cfs_period_us"));
      if (cpus && (!tightest || *cpus < *tightest)) {
        tightest = cpus;
      }
      const std::size_t slash = path.rfind('/');
      if (path.empty() || path == "/" || slash == std::string::npos) {
        break;
      }
      path = slash == 0 ? "/" : path.substr(0, slash);
    }
  }
  return tightest;
}

#endif

}  // namespace

std::optional<int> CpusOfQuota(std::string_view quota_and_period) {
  const std::size_t space = quota_and_period.find(' ');
  if (space == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<long long> quota = WholeNumber(quota_and_period.substr(0, space));
  const std::optional<long long> period = WholeNumber(quota_and_period.substr(space + 1));
  if (!quota || !period || *quota <= 0 || *period <= 0) {
    return std::nullopt;
  }
  // Rounding up keeps a small quota from becoming 0: 50000 of 100000 gives 149999 / 100000 = 1.
  // The cap on the next line keeps the result within int.
  const long long cpus = (*quota + *period - 1) / *period;
  return static_cast<int>(std::min<long long>(cpus, 1 << 20));
}

int UsableCpus() {
  int cpus = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  // If the mask cannot be read, the library's count stays.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    cpus = CPU_COUNT(&set);
  }
  if (const std::optional<int> limit = ControlGroupLimit()) {
    cpus = std::min(cpus, *limit);
  }
#endif
  // hardware_concurrency may return 0 when the count is unknown, so the floor of 1 is needed.
  return std::max(cpus, 1);
}

}  // namespace simhost
