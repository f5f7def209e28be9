// The programs' one pseudo-random generator, seeded from the clock once per
// run (tests seed it with a fixed value).
#pragma once

#include <cstdint>

namespace platform {

void SeedRandomFromClock();
void SeedRandom(uint32_t seed);

// Uniform whole number in [low, high].
int RandomInt(int low, int high);

// Uniform real number in [0, 1).
double RandomReal();

}  // namespace platform
