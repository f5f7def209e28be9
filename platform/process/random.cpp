#include "platform/process/random.h"

#include <random>

#include "platform/platform_reset.h"
#include "platform/process/clock.h"

namespace platform {

namespace {
std::mt19937& Generator() {
  static std::mt19937 generator(12345u);
  return generator;
}
}  // namespace

void SeedRandomFromClock() {
  // Under the simulated clock the seed is the clock alone, so a scripted
  // session draws the same numbers on every run.
  uint32_t seed = static_cast<uint32_t>(ClockMillis());
  if (!ClockSimulated()) seed ^= std::random_device{}();
  Generator().seed(seed);
}

void SeedRandom(uint32_t seed) { Generator().seed(seed); }

int RandomInt(int low, int high) {
  if (high < low) return low;
  std::uniform_int_distribution<int> pick(low, high);
  return pick(Generator());
}

double RandomReal() {
  std::uniform_real_distribution<double> pick(0.0, 1.0);
  return pick(Generator());
}

void reset_detail::ResetRandomState() { Generator().seed(12345u); }

}  // namespace platform
