/*
 * Draws pseudo-random numbers from one generator shared by the whole process, which gives the same
 * sequence in each run until one of the seed functions is called.
 */
#include "platform/random.h"

#include <random>

#include "platform/clock.h"

namespace platform {

namespace {
std::mt19937& Generator() {
  static std::mt19937 generator(12345u);
  return generator;
}
}  // namespace

void SeedRandomFromClock() {
  std::random_device device;
  Generator().seed(static_cast<uint32_t>(ClockMillis()) ^ device());
}

void SeedRandom(uint32_t seed) { Generator().seed(seed); }

int RandomInt(int low, int high) {
  // An empty range gives low and uses up no draw.
  if (high < low) return low;
  std::uniform_int_distribution<int> pick(low, high);
  return pick(Generator());
}

double RandomReal() {
  std::uniform_real_distribution<double> pick(0.0, 1.0);
  return pick(Generator());
}

}  // namespace platform
