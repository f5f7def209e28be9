#include "screenkit/tones.h"

#include <gtest/gtest.h>

#include "platform/process/clock.h"
#include "tests/screenkit/kit_fixture.h"

namespace {

class Tones : public kit_test::FreshKitTest {
 protected:
  void TearDown() override {
    platform::UseRealClock();
    FreshKitTest::TearDown();
  }
};

// The sounds are left to the terminal's bell: no clock time passes in them,
// so a key typed meanwhile is answered at once.
TEST_F(Tones, BeepsTakeNoTime) {
  platform::UseSimulatedClock(2024, 5, 17, 10, 0, 0);
  platform::AdvanceSimulatedClock(400);
  int64_t start = platform::ClockMillis();
  Beep();
  ErrorBeep();
  EXPECT_EQ(platform::ClockMillis(), start);
}

}  // namespace
