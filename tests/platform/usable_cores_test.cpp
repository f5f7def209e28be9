#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

#include "platform/process/process.h"

namespace {

// A process narrowed to some cores (taskset, a container's cpuset) counts
// only those, not every core of the machine.
TEST(UsableCores, CountsOnlyTheCoresThisProcessMayUse) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(platform::UsableCores(), CPU_COUNT(&allowed));
  // On a thread of its own, so the narrowing ends with it.
  int narrowed = 0;
  std::thread([&narrowed, &allowed]() {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    if (sched_setaffinity(0, sizeof one, &one) == 0) narrowed = platform::UsableCores();
  }).join();
  EXPECT_EQ(narrowed, 1);
}

}  // namespace
