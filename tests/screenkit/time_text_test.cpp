/*
 * Sets the simulated clock to chosen moments and checks the time and date texts, and the
 * second-change flag, that are taken from it. The fixture puts the real clock back after each
 * test, so that a simulated time does not leak into the next one. Expected hours and days are
 * written with their padding, because the width is part of the result.
 */
#include "screenkit/time_text.h"

#include <gtest/gtest.h>

#include "platform/process/clock.h"
#include "tests/screenkit/kit_fixture.h"

namespace {

class ClockTexts : public kit_test::FreshKitTest {
 protected:
  void TearDown() override {
    platform::UseRealClock();
    FreshKitTest::TearDown();
  }
};

TEST_F(ClockTexts, Time12StrIsATwelveHourClockInSixCharacters) {
  struct Case {
    int hour, minute;
    const char* text;
  } cases[] = {
      {9, 5, " 9:05a"},  {21, 40, " 9:40p"}, {23, 7, "11:07p"}, {12, 30, "12:30p"}, {0, 15, "12:15a"},
      {12, 0, "12:00p"}, {13, 0, " 1:00p"},  {0, 0, "12:00a"},  {11, 59, "11:59a"}, {1, 0, " 1:00a"},
  };
  for (const Case& c : cases) {
    platform::UseSimulatedClock(2024, 5, 17, c.hour, c.minute, 30);
    EXPECT_EQ(Time12Str(), c.text) << c.hour << ":" << c.minute;
    EXPECT_EQ(Time12Str().size(), 6u);
  }
}

TEST_F(ClockTexts, TimeStrAndDateStrHaveLeadingZeros) {
  struct Case {
    int year, month, day, hour, minute;
    const char* time;
    const char* date;
  } cases[] = {
      {2000, 1, 1, 9, 5, "09:05", "01/01/2000"},
      {1994, 3, 7, 0, 0, "00:00", "03/07/1994"},
      {2031, 12, 31, 23, 59, "23:59", "12/31/2031"},
  };
  for (const Case& c : cases) {
    platform::UseSimulatedClock(c.year, c.month, c.day, c.hour, c.minute, 0);
    EXPECT_EQ(TimeStr(), c.time);
    EXPECT_EQ(DateStr(), c.date);
  }
}

TEST_F(ClockTexts, SecondTickAnswersOncePerChange) {
  platform::UseSimulatedClock(2024, 5, 17, 10, 0, 0);
  // Brings the remembered second up to the simulated clock, so that the answers below count
  // changes from here; its own answer is not checked.
  SecondTick();
  EXPECT_FALSE(SecondTick());  // same second
  // 999 ms stays within second 0; one more reaches second 1.
  platform::AdvanceSimulatedClock(999);
  EXPECT_FALSE(SecondTick());
  platform::AdvanceSimulatedClock(1);
  EXPECT_TRUE(SecondTick());
  EXPECT_FALSE(SecondTick());              // the change is reported only once
  platform::AdvanceSimulatedClock(60000);  // same seconds value a minute on
  EXPECT_FALSE(SecondTick());
}

}  // namespace
