// A UTF-8 caller on a paced line: the door's characters are paced as the
// caller sees them, however many bytes each takes on the wire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door_console.h"
#include "door/fossil_link.h"
#include "platform/line/caller_line.h"
#include "platform/process/clock.h"
#include "tests/support/caller_pty.h"
#include "tests/support/door_fixture.h"

namespace {

class Utf8CallerLine : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    ASSERT_TRUE(caller.Open());
    DoorSession().LocalMode = false;
    DoorSession().ComPort = 1;
    DoorSession().Graphics = 1;
    DoorSession().BaudRate = 2400;
    DoorSession().Charset = CallerCharset::kUtf8;
    platform::SetLinePacing(FossilPaceBudget());
  }
  void TearDown() override {
    caller.Close();
    DoorFixture::TearDown();
  }
  static inline CallerPty caller;
};

TEST_F(Utf8CallerLine, PacesCharactersNotBytes) {
  static std::vector<std::string> perSecond;
  perSecond.clear();
  DoorSetIdleObserver([] { perSecond.push_back(caller.Received(5)); });
  std::string shades(600, '\xb1');  // U+2592, three bytes each
  int64_t startMs = platform::ClockMillis();
  DoorWrite(shades);
  DoorSetIdleObserver(nullptr);
  perSecond.push_back(caller.Received(5));  // the batch of the last pacing wait
  DoorIdle();                               // the rest, of the second now running
  perSecond.push_back(caller.Received());

  std::string all;
  for (const std::string& second : perSecond) {
    EXPECT_LE(second.size(), 3u * 241) << "no second carries more than 241 characters";
    all += second;
  }
  std::string expected;
  for (int i = 0; i < 600; ++i) expected += "\u2592";
  EXPECT_EQ(all, expected);
  int64_t took = platform::ClockMillis() - startMs;
  EXPECT_GE(took, 2000) << "600 characters at 241 a second";
  EXPECT_LT(took, 4000) << "paced by characters, not by their 1800 bytes";
}

}  // namespace
