/*
 * Drives the door's key polling and line input with typed keys and a simulated clock, then checks
 * the session fields, the bytes sent to the console and the local screen. A test sets up the
 * session, queues keys with Type or moves the clock, then calls DoorReadKey for one poll step, or
 * DoorPressAnyKey or CONTROL_INPUT for a whole wait. Session, screen and clock are shared state,
 * so the fixture prepares them before a test body runs. The two tests that end the program run
 * their bodies in a child process.
 */
#include "door/input_watch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "door/status_bar.h"
#include "platform/terminal/terminal.h"
#include "tests/support/door_fixture.h"

namespace {

using namespace std::string_literals;

// ClockLast gets the current time text after the base SetUp, so a test's first poll finds no new
// minute unless the clock has moved on. The date text goes to scratch_ because GetClockTexts fills
// two strings.
class InputWatchTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    DoorSession().LocalMode = true;
    DoorSession().UserName = "Tester";
    DoorSession().TimeLeft = 30;
    GetClockTexts(DoorSession().ClockLast, scratch_);
  }
  // To the start of the next minute (plus a little).
  void NextMinute() {
    platform::ClockReading now = platform::ReadClock();
    // At second 45 this moves the clock (60 - 45) * 1000 + 100 = 15100 ms, just past the minute
    // boundary.
    platform::AdvanceSimulatedClock((60 - now.second) * 1000 + 100);
  }
  std::string scratch_;
};

TEST(ClockTexts, TimeWithZerosDateWithout) {
  platform::UseSimulatedClock(1995, 7, 4, 9, 5, 0);
  std::string time, date;
  GetClockTexts(time, date);
  EXPECT_EQ(time, "09:05");
  EXPECT_EQ(date, "7/4/1995");
  // No fixture puts the clock back here, and it is shared with the tests that follow.
  platform::UseRealClock();
}

TEST_F(InputWatchTest, MinuteTickCountsDownAndShowsTheCorner) {
  DoorSession().Graphics = 1;
  DoorSession().ShowTimeCorner = true;
  DoorSession().HeaderShown = true;  // the game has drawn the header line
  DoorSession().StatusBarType = 1;
  GotoXY(10, 12);
  NextMinute();
  uint8_t key = 0;
  DoorReadKey(key);
  EXPECT_EQ(key, 1);
  EXPECT_EQ(DoorSession().TimeLeft, 29);
  EXPECT_EQ(DoorSession().IdleMinutes, 1);
  // The corner is drawn at row 1, column 71 in bright white on blue and cleared to the line's end.
  // The cursor then returns to row 12, column 10 and the colour is sent again, so the game's
  // output goes on where it was.
  EXPECT_EQ(console, "\033[1;71H\033[1;37m\033[44m29\033[K\033[12;10H\033[1;37m\033[44m");
  EXPECT_EQ(Row(1).substr(70, 2), "29");
  EXPECT_EQ(Attr(platform::Screen(), 71, 1), 0x1F);
  EXPECT_EQ(LocalCursorRow(), 12);
  EXPECT_NE(Row(25).find("Timeleft: 29 "), std::string::npos);
  // The same minute again: no tick.
  console.clear();
  DoorReadKey(key);
  EXPECT_EQ(DoorSession().TimeLeft, 29);
  EXPECT_EQ(console, "");
}

TEST_F(InputWatchTest, NoCornerInPlainMode) {
  // Graphics and HeaderShown are not set here: the minute is still counted, but no corner bytes go
  // out.
  DoorSession().ShowTimeCorner = true;
  NextMinute();
  uint8_t key = 0;
  DoorReadKey(key);
  EXPECT_EQ(DoorSession().TimeLeft, 29);
  EXPECT_EQ(console, "");
}

// A single poll takes TimeLeft from 1 to 0 and raises EndRequest; no second poll is needed.
TEST_F(InputWatchTest, LastMinuteEndsTheSessionInTheSameStep) {
  DoorSession().TimeLeft = 1;
  NextMinute();
  uint8_t key = 0;
  DoorReadKey(key);
  EXPECT_EQ(DoorSession().TimeLeft, 0);
  EXPECT_TRUE(DoorSession().EndRequest);
}

TEST_F(InputWatchTest, LocalKeysArriveAndResetIdleness) {
  DoorSession().IdleMinutes = 2;
  Type("a");
  uint8_t key = 0;
  DoorReadKey(key);
  EXPECT_EQ(key, 'a');
  EXPECT_EQ(DoorSession().IdleMinutes, 0);
}

TEST_F(InputWatchTest, InactivityWarnsAtTheThirdTickAndEndsAtTheFifth) {
  int64_t start = platform::ClockMillis();
  DoorPressAnyKey();
  EXPECT_TRUE(DoorSession().EndRequest);
  int64_t waited = platform::ClockMillis() - start;
  // The wait begins partway into a minute, so the fifth minute change comes after more than four
  // minutes but less than five.
  EXPECT_GT(waited, 4 * 60 * 1000);
  EXPECT_LT(waited, 5 * 60 * 1000);
  // The text is 32 characters long, which is the width passed to Erase.
  std::string warning = "2 minute until inactivity logoff" + Erase(32);
  size_t first = console.find(warning);
  ASSERT_NE(first, std::string::npos);
  // It blinks for the whole fourth minute: two seconds on, then off until
  // the next watch step.
  int blinks = 0;
  for (size_t at = first; at != std::string::npos; at = console.find(warning, at + 1)) ++blinks;
  // A blink cycle of two to three seconds fits 20 to 30 times into 60 seconds; the bounds allow
  // one more on either side.
  EXPECT_GE(blinks, 19);
  EXPECT_LE(blinks, 31);
  std::string ending = "\r\nExiting door due to inactivity...\r\n\r\n";
  ASSERT_GE(console.size(), ending.size());
  EXPECT_EQ(console.substr(console.size() - ending.size()), ending);
  EXPECT_EQ(DoorSession().TimeLeft, 25);
}

TEST_F(InputWatchTest, TimeRunningOutEndsAWait) {
  DoorSession().TimeLeft = 2;
  std::string line;
  CONTROL_INPUT(line, 5);
  EXPECT_TRUE(DoorSession().EndRequest);
  EXPECT_EQ(DoorSession().TimeLeft, 0);
  EXPECT_EQ(line, "");
}

TEST_F(InputWatchTest, LostLocalKeyboardEndsTheSession) {
  KeyboardGone();
  std::string line = "keep";
  CONTROL_INPUT(line, 10);
  EXPECT_TRUE(DoorSession().EndRequest);
  EXPECT_EQ(line, "keep");
}

// One editing run: the line handed in, the field length, the keys typed, and the line and bytes
// expected back.
struct EditCase {
  const char* label;
  std::string initial;
  int16_t length;
  std::string keys;
  std::string result;
  std::string shown;  // the plain-mode console bytes
};

TEST_F(InputWatchTest, ControlInputEditsTheLine) {
  const std::string shade1 = "\260\b";
  // The field is drawn as shades, then backspaces return to its start. In "too long only shrinks"
  // the length is 2 and "abc" is already over it, so d is dropped; two backspaces leave "a", and e
  // then fits, giving "ae".
  EditCase cases[] = {
      {"one character", "", 1, "y\r", "y", shade1 + "y\r\n"},
      {"yes gives y", "", 1, "yes\r", "y", shade1 + "y\r\n"},
      {"empty entry", "", 1, "\r", "", shade1 + "\r\n"},
      {"backspace on empty writes nothing", "", 1, "\ba\r", "a", shade1 + "a\r\n"},
      {"backspace", "", 3, "ab\bc\r", "ac", "\260\260\260\b\b\bab\b\260\bc\r\n"},
      {"DEL is a character", "", 2, "\x7f\r", "\x7f", "\260\260\b\b\x7f\r\n"},
      {"escape is a character", "", 2, "\x1bz\r", "\x1bz", "\260\260\b\b\x1bz\r\n"},
      {"initial content edited", "ab", 3, "\bc\r", "ac", "\260\260\260\b\b\bab\b\260\bc\r\n"},
      {"too long only shrinks", "abc", 2, "d\b\be\r", "ae", "\260\260\b\babc\b\260\b\b\260\be\r\n"},
      {"extended keys are no characters", "", 2, "\0Hq\r"s, "q", "\260\260\b\bq\r\n"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.label);
    NewScene();
    std::string line = c.initial;
    Type(c.keys);
    CONTROL_INPUT(line, c.length);
    EXPECT_EQ(line, c.result);
    EXPECT_EQ(Printable(console), Printable(c.shown));
    EXPECT_FALSE(DoorSession().EndRequest);
  }
}

TEST_F(InputWatchTest, ControlInputInAnsiModeColorsTheField) {
  DoorSession().Graphics = 1;
  std::string line;
  Type("b\r");
  CONTROL_INPUT(line, 1);
  EXPECT_EQ(console, "\033[1;37m\033[44m\260\bb\033[0m\r\n");
  EXPECT_EQ(platform::GetCell(0, 0).ch, 'b');
  EXPECT_EQ(Attr(platform::Screen(), 1, 1), 0x1F);
}

TEST_F(InputWatchTest, ControlInputDrawsUpTo79Shades) {
  std::string line;
  Type("\r");
  CONTROL_INPUT(line, 79);
  EXPECT_EQ(console, std::string(79, '\260') + std::string(79, '\b') + "\r\n");
}

// No Enter is typed in either call: ALT-L ends the first input itself, and LocalKeyFlag stays set,
// so the second ends after x with an empty line.
TEST_F(InputWatchTest, AltLEmptiesThisAndEveryLaterInput) {
  std::string line;
  Type("\0&"s);
  CONTROL_INPUT(line, 1);
  EXPECT_EQ(line, "");
  EXPECT_EQ(console, "\260\b&\r\n");
  EXPECT_TRUE(DoorSession().LocalKeyFlag);
  console.clear();
  Type("x");
  CONTROL_INPUT(line, 3);
  EXPECT_EQ(line, "");
  EXPECT_EQ(console, "\260\260\260\b\b\bx\r\n");
}

TEST_F(InputWatchTest, AltTEndsTheInput) {
  std::string line;
  Type("\0\x14"s);
  CONTROL_INPUT(line, 2);
  EXPECT_TRUE(DoorSession().EndRequest);
  // The extended key reaches the line as its second byte, without the leading zero.
  EXPECT_EQ(line, "\x14");
}

TEST_F(InputWatchTest, ControlInputResetsIdlenessAndDrawsTheBar) {
  DoorSession().IdleMinutes = 4;
  DoorSession().StatusBarType = 2;
  std::string line;
  Type("\r");
  CONTROL_INPUT(line, 1);
  EXPECT_EQ(DoorSession().IdleMinutes, 0);
  EXPECT_EQ(Row(24).substr(0, 13), " Name: Tester");
}

// A length of 80 is a programming error that ends the program.
std::string* g_deathCapture = nullptr;

// The captured text is static and reached through a global pointer, because the exit handler is a
// lambda without captures that runs after the body's locals are out of reach.
TEST_F(InputWatchTest, LengthEightyEndsTheProgram) {
  EXPECT_EXIT(
      {
        static std::string captured;
        g_deathCapture = &captured;
        DoorCaptureConsole(&captured);
        std::atexit([] { std::fputs(Printable(*g_deathCapture).c_str(), stderr); });
        std::string line;
        CONTROL_INPUT(line, 80);
      },
      ::testing::ExitedWithCode(1),
      "A length of more than 79 was passed to CONTROL_INPUT in DOOR\\\\r\\\\nContact Ostrand Software "
      "immediately!\\\\r\\\\n");
}

// Exit code 7 means the wait came back with EndRequest set; 8 would mean it came back without it,
// and death by the signal would give neither.
TEST_F(InputWatchTest, TerminationSignalEndsTheWait) {
  EXPECT_EXIT(
      {
        platform::InstallTerminationHandlers();
        std::raise(SIGTERM);
        DoorPressAnyKey();
        std::exit(DoorSession().EndRequest ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
