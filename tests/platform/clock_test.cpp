// The simulated clock: dates across day, month, year and leap-day changes,
// hundredths, the distance to the next second, and delays that cost no time.
#include "platform/process/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/platform_reset.h"

namespace platform {
namespace {

// ResetPlatform runs on both sides of a test, so a simulated time set here doesn't leak into the
// next test, including the RealClock ones below.
class SimulatedClock : public testing::Test {
 protected:
  void SetUp() override { ResetPlatform(); }
  void TearDown() override { ResetPlatform(); }
};

// One row: the start time, the milliseconds to advance, and the reading wanted afterwards.
// Weekdays count from 0 for Sunday, the same scale as tm_wday in the real clock test, so Saturday
// 15 June 2024 is 6.
struct DateCase {
  int year, month, day, hour, minute, second;
  int64_t advanceMs;
  ClockReading expected;  // year, month, day, weekday, hour, minute, second, hundredths
};

// The February rows check the century rule: 2000 divides by 400 and has a 29th, 2100 does not, so
// one day after 28 February is 1 March. Hundredths are cut, not rounded: 1234 ms gives one second
// and 23, and 999 ms gives 99 without touching the second.
const DateCase kDateCases[] = {
    {1994, 3, 7, 9, 5, 0, 0, {1994, 3, 7, 1, 9, 5, 0, 0}},
    {1994, 3, 7, 23, 59, 59, 1000, {1994, 3, 8, 2, 0, 0, 0, 0}},
    {1995, 1, 31, 23, 59, 59, 1500, {1995, 2, 1, 3, 0, 0, 0, 50}},
    {1999, 12, 31, 23, 59, 59, 1000, {2000, 1, 1, 6, 0, 0, 0, 0}},
    {2000, 2, 28, 12, 0, 0, 86400000, {2000, 2, 29, 2, 12, 0, 0, 0}},
    {2100, 2, 28, 12, 0, 0, 86400000, {2100, 3, 1, 1, 12, 0, 0, 0}},
    {2024, 4, 30, 23, 59, 0, 60000, {2024, 5, 1, 3, 0, 0, 0, 0}},
    {2024, 6, 15, 10, 20, 30, 1234, {2024, 6, 15, 6, 10, 20, 31, 23}},
    {2024, 6, 15, 10, 20, 30, 999, {2024, 6, 15, 6, 10, 20, 30, 99}},
};

TEST_F(SimulatedClock, ReadsDatesAcrossChanges) {
  for (const DateCase& c : kDateCases) {
    // Setting the clock anew in each round keeps the rows independent of what the row before
    // advanced.
    UseSimulatedClock(c.year, c.month, c.day, c.hour, c.minute, c.second);
    AdvanceSimulatedClock(c.advanceMs);
    ClockReading r = ReadClock();
    const ClockReading& e = c.expected;
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " +" << c.advanceMs);
    EXPECT_EQ(r.year, e.year);
    EXPECT_EQ(r.month, e.month);
    EXPECT_EQ(r.day, e.day);
    EXPECT_EQ(r.weekday, e.weekday);
    EXPECT_EQ(r.hour, e.hour);
    EXPECT_EQ(r.minute, e.minute);
    EXPECT_EQ(r.second, e.second);
    EXPECT_EQ(r.hundredths, e.hundredths);
  }
}

// The result runs from 1000 down to 1 and is not 0: on an exact second a whole second still lies
// ahead. The steps 1 + 998 + 1 add up to one second, which takes second 30 to 31.
TEST_F(SimulatedClock, MillisToNextSecond) {
  UseSimulatedClock(2024, 6, 15, 10, 20, 30);
  EXPECT_EQ(MillisToNextSecond(), 1000);
  AdvanceSimulatedClock(1);
  EXPECT_EQ(MillisToNextSecond(), 999);
  AdvanceSimulatedClock(998);
  EXPECT_EQ(MillisToNextSecond(), 1);
  AdvanceSimulatedClock(1);
  EXPECT_EQ(MillisToNextSecond(), 1000);
  EXPECT_EQ(ReadClock().second, 31);
}

TEST_F(SimulatedClock, TimeMovesOnlyWhenTold) {
  UseSimulatedClock(2024, 6, 15, 10, 20, 30);
  int64_t start = ClockMillis();
  EXPECT_TRUE(ClockSimulated());
  EXPECT_EQ(ClockMillis(), start);
  // A delay moves simulated time by its own length; zero and negative amounts leave it where it
  // is.
  DelayMs(250);
  EXPECT_EQ(ClockMillis(), start + 250);
  DelayMs(0);
  DelayMs(-5);
  AdvanceSimulatedClock(-1000);  // time never runs backwards
  EXPECT_EQ(ClockMillis(), start + 250);
  // This sets an absolute time on the ClockMillis scale, so the earlier 250 ms don't add to it:
  // 10:20:30 plus five minutes is 10:25:30.
  SetSimulatedMillis(start + 5 * 60 * 1000);
  EXPECT_EQ(ReadClock().minute, 25);
}

TEST_F(SimulatedClock, FiveMinutesOfDelayCostNoRealTime) {
  UseSimulatedClock(2024, 6, 15, 10, 20, 30);
  struct timespec before {
  }, after{};
  // The monotonic clock measures real elapsed time and is not moved when someone sets the system
  // date. The 300 delays of 1000 ms would take five minutes if they slept.
  clock_gettime(CLOCK_MONOTONIC, &before);
  for (int i = 0; i < 300; ++i) DelayMs(1000);
  clock_gettime(CLOCK_MONOTONIC, &after);
  EXPECT_EQ(ReadClock().minute, 25);
  EXPECT_LT(after.tv_sec - before.tv_sec, 5);
}

TEST(RealClock, AgreesWithLocalTime) {
  UseRealClock();
  EXPECT_FALSE(ClockSimulated());
  // Read the system's local time on both sides of our reading, and retry
  // when a second boundary fell between them.
  for (int attempt = 0; attempt < 5; ++attempt) {
    time_t before = time(nullptr);
    ClockReading r = ReadClock();
    time_t after = time(nullptr);
    // Equal values mean the reading was taken within that one second, so its fields can be
    // compared exactly.
    if (before != after) continue;
    struct tm local {};
    localtime_r(&before, &local);
    // The C library counts years from 1900 and months from 0, hence the two corrections.
    EXPECT_EQ(r.year, local.tm_year + 1900);
    EXPECT_EQ(r.month, local.tm_mon + 1);
    EXPECT_EQ(r.day, local.tm_mday);
    EXPECT_EQ(r.weekday, local.tm_wday);
    EXPECT_EQ(r.hour, local.tm_hour);
    EXPECT_EQ(r.minute, local.tm_min);
    EXPECT_EQ(r.second, local.tm_sec);
    EXPECT_GE(r.hundredths, 0);
    EXPECT_LE(r.hundredths, 99);
    return;
  }
  FAIL() << "the second kept changing";
}

// Calls meant for simulated time must neither switch the mode nor shift the real reading. The year
// check is loose and only needs a system date after 2000.
TEST(RealClock, SimulatedSettingsDoNotTouchIt) {
  UseRealClock();
  AdvanceSimulatedClock(3600 * 1000);
  SetSimulatedMillis(0);
  EXPECT_FALSE(ClockSimulated());
  EXPECT_GT(ReadClock().year, 2000);
}

}  // namespace
}  // namespace platform
