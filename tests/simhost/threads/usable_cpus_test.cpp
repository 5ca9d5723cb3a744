// The CPUs the host may keep busy: a control group's quota read as a batch system or a container
// sets it, and, on Linux, the affinity mask of the thread that asks (as taskset sets it).
#include "simhost/threads/usable_cpus.h"

#include <gtest/gtest.h>

#include <algorithm>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

TEST(UsableCpus, AQuotaIsItsCpusRoundedUpAndNoLimitIsNone) {
  const struct {
    const char* text;
    std::optional<int> cpus;
  } kCases[] = {
      {"200000 100000", 2},  // cgroup v2's cpu.max
      {"150000 100000", 2},  // one and a half CPUs keep two threads busy part of the time
      {"50000 100000", 1},          {"100000 100000", 1},
      {"max 100000", std::nullopt}, {"-1 100000", std::nullopt},  // cgroup v1's quota of no limit
      {"100000 0", std::nullopt},   {"", std::nullopt},
      {"100000", std::nullopt},     {"1e5 100000", std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(simhost::CpusOfQuota(c.text), c.cpus) << '"' << c.text << '"';
  }
}

#if defined(__linux__)
// As under taskset -c with two CPUs: the count is two, whatever the machine has.
TEST(UsableCpus, AreTheCpusOfTheAffinityMask) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  if (CPU_COUNT(&all) < 2) {
    GTEST_SKIP() << "this process may run on one CPU only";
  }
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &two);
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  const int cpus = simhost::UsableCpus();
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  const int unbound = simhost::UsableCpus();
  EXPECT_LE(unbound, CPU_COUNT(&all));
  // Two, or fewer where a quota of one CPU holds, as it holds for the unbound count too.
  EXPECT_EQ(cpus, std::min(2, unbound));
}
#endif

}  // namespace
