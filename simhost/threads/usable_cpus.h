// How many CPUs this process may keep busy: those of its affinity mask (taskset, a batch
// system's binding), fewer where its control group's CPU quota allows less (a container's
// limit), and at least one. The machine's core count is no such number: it counts CPUs the
// process may not run on. Linux is asked through its own interfaces; elsewhere the standard
// library's count stands.
#pragma once

#include <optional>
#include <string_view>

namespace simhost {

int UsableCpus();

// The CPUs a control group's quota amounts to, rounded up: quota and period as cgroup v2's
// cpu.max holds them ("150000 100000" is 2), or cgroup v1's cpu.cfs_quota_us and
// cpu.cfs_period_us joined by a space. None for no limit ("max 100000", a quota of -1) or a text
// that is neither.
std::optional<int> CpusOfQuota(std::string_view quota_and_period);

}  // namespace simhost
