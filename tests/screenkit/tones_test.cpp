/*
 * Measures on the simulated clock how long the two beeps block, as the difference of ClockMillis
 * before and after the call.
 */
#include "screenkit/tones.h"

#include <gtest/gtest.h>

#include "platform/process/clock.h"
#include "screenkit/time_text.h"
#include "tests/screenkit/kit_fixture.h"

namespace {

class Tones : public kit_test::FreshKitTest {
 protected:
  void TearDown() override {
    platform::UseRealClock();
    FreshKitTest::TearDown();
  }
};

TEST_F(Tones, BeepBlocksTwoToThreeSecondsAndErrorBeep150Ms) {
  platform::UseSimulatedClock(2024, 5, 17, 10, 0, 0);
  // 400 ms into second 0 leaves 600 ms to second 1, hence the 600 in the expected sum.
  platform::AdvanceSimulatedClock(400);
  SecondTick();
  int64_t start = platform::ClockMillis();
  Beep();
  EXPECT_EQ(platform::ClockMillis() - start, 600 + 2000);  // to the next second, then two more

  start = platform::ClockMillis();
  ErrorBeep();
  EXPECT_EQ(platform::ClockMillis() - start, 150);
}

}  // namespace
