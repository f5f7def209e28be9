// Waiting at a prompt costs practically no CPU: a node idling in the
// programs' polling loop (KeyPressed, then the wait primitive) on the real
// clock, with an idle caller's line, for ten seconds. Reported as the CPU
// time used (user + system) as a fraction of one core; the aim is below
// 0.001 (0.1%).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "platform/process/clock.h"
#include "platform/process/wait.h"
#include "platform/terminal/keyboard.h"

namespace {

double CpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const struct timeval& tv) { return tv.tv_sec + tv.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double WallSeconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

void BM_IdleAtPrompt(benchmark::State& state) {
  const double seconds = static_cast<double>(state.range(0));
  platform::UseRealClock();
  platform::SetKeyboardDescriptor(-1);
  int line[2];
  if (pipe(line) != 0) {
    state.SkipWithError("no pipe");
    return;
  }
  platform::SetLineWaitDescriptor(line[0]);
  long loops = 0;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    double cpuStart = CpuSeconds();
    double wallStart = WallSeconds();
    while (WallSeconds() - wallStart < seconds) {
      if (!platform::KeyPressed()) platform::WaitForEvent();
      ++loops;
    }
    cpu += CpuSeconds() - cpuStart;
    wall += WallSeconds() - wallStart;
  }
  platform::SetLineWaitDescriptor(-1);
  close(line[0]);
  close(line[1]);
  state.counters["cpu_fraction_of_core"] = cpu / wall;
  state.counters["wakeups_per_second"] = loops / wall;
}
BENCHMARK(BM_IdleAtPrompt)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
