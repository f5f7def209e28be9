// The one clock of the programs: real local time, or a simulated clock for
// tests in which waiting costs no real time.
#pragma once

#include <cstdint>

namespace platform {

struct ClockReading {
  int year = 0;     // four digits
  int month = 0;    // 1-12
  int day = 0;      // 1-31
  int weekday = 0;  // 0 = Sunday
  int hour = 0;     // 0-23
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

ClockReading ReadClock();

// Milliseconds on the clock's own time line (local wall time in the real
// clock, simulated time otherwise); only differences are meaningful.
int64_t ClockMillis();

// Switch to a simulated clock standing at the given local date and time.
void UseSimulatedClock(int year, int month, int day, int hour, int minute, int second);
void UseRealClock();
bool ClockSimulated();

// Move simulated time on (no effect on the real clock).
void AdvanceSimulatedClock(int64_t ms);

// Set the simulated clock to an absolute value of ClockMillis().
void SetSimulatedMillis(int64_t ms);

// Milliseconds until the clock's second next changes (1..1000).
int MillisToNextSecond();

// Blocks for the given time: really, or by advancing the simulated clock.
void DelayMs(int ms);

}  // namespace platform
