#include "platform/process/clock.h"

#include <time.h>

#include <ctime>

#include "platform/platform_reset.h"

namespace platform {

namespace {
bool g_simulated = false;
int64_t g_simMillis = 0;  // milliseconds since 1970-01-01 00:00 local wall time

ClockReading FromWallMillis(int64_t ms) {
  time_t seconds = static_cast<time_t>(ms / 1000);
  struct tm parts {};
  gmtime_r(&seconds, &parts);  // the value already is local wall time
  ClockReading reading;
  reading.year = parts.tm_year + 1900;
  reading.month = parts.tm_mon + 1;
  reading.day = parts.tm_mday;
  reading.weekday = parts.tm_wday;
  reading.hour = parts.tm_hour;
  reading.minute = parts.tm_min;
  reading.second = parts.tm_sec;
  reading.hundredths = static_cast<int>((ms % 1000) / 10);
  return reading;
}

int64_t RealWallMillis() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  // The zone's offset is looked up once a second: the door reads the clock
  // for every batch of output, and the lookup costs far more than the read.
  static time_t offsetSecond = -1;
  static int64_t offset = 0;
  if (now.tv_sec != offsetSecond) {
    struct tm local {};
    localtime_r(&now.tv_sec, &local);
    offset = local.tm_gmtoff;
    offsetSecond = now.tv_sec;
  }
  // Local wall time as if it were UTC, so simulated and real clocks share
  // one conversion and a DST change shows as the wall clock does.
  int64_t wallSeconds = static_cast<int64_t>(now.tv_sec) + offset;
  return wallSeconds * 1000 + now.tv_nsec / 1000000;
}
}  // namespace

ClockReading ReadClock() { return FromWallMillis(ClockMillis()); }

int64_t ClockMillis() { return g_simulated ? g_simMillis : RealWallMillis(); }

void UseSimulatedClock(int year, int month, int day, int hour, int minute, int second) {
  struct tm parts {};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  g_simMillis = static_cast<int64_t>(timegm(&parts)) * 1000;
  g_simulated = true;
}

void UseRealClock() { g_simulated = false; }

bool ClockSimulated() { return g_simulated; }

void AdvanceSimulatedClock(int64_t ms) {
  if (g_simulated && ms > 0) g_simMillis += ms;
}

void SetSimulatedMillis(int64_t ms) {
  if (g_simulated) g_simMillis = ms;
}

int MillisToNextSecond() {
  int64_t ms = ClockMillis();
  int64_t into = ((ms % 1000) + 1000) % 1000;
  return static_cast<int>(1000 - into);
}

void DelayMs(int ms) {
  if (ms <= 0) return;
  if (g_simulated) {
    g_simMillis += ms;
    return;
  }
  struct timespec pause {
    ms / 1000, (ms % 1000) * 1000000L
  };
  while (nanosleep(&pause, &pause) != 0) {
  }
}

void reset_detail::ResetClockState() {
  g_simulated = false;
  g_simMillis = 0;
}

}  // namespace platform
