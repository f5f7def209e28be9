/*
 * Draws the sysop's status bar on the simulated 80 by 25 screen and compares rows, colours and
 * BottomRow with text written out in full, then sends extended keys through DoorReadKey and looks
 * at what they do to the session and the screen. The tests share state through DoorSession(),
 * which SetUp fills with fixed values so that the columns can be worked out by hand. The drawing
 * tests call DrawStatusBar with a type number. The key tests that look at the bar set
 * StatusBarType first, because the key handling redraws the bar from it.
 */
#include "door/status_bar.h"

#include <gtest/gtest.h>

#include "door/input_watch.h"
#include "screenkit/text_helpers.h"
#include "tests/support/door_fixture.h"

namespace {

using namespace std::string_literals;

class StatusBarTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    DoorSession().LocalMode = true;
    // Ten characters plus the leading space make 11, so 24 spaces bring the next text of the type
    // 1 bar to offset 35.
    DoorSession().UserName = "Ten Chars!";
    DoorSession().TimeLeft = 42;
    DoorSession().BaudRate = 38400;
    DoorSession().StartTime = "09:58";
    std::string date;
    // ClockLast starts as the present clock text, so the first watch step does not count as a new
    // minute and TimeLeft stays 42. The date is not used.
    GetClockTexts(DoorSession().ClockLast, date);
  }
  // The extended key 0 + scan code through one watch step.
  uint8_t SysopKey(uint8_t scan) {
    // The length 1 is needed: without it the string would end at the zero byte and be empty.
    Type(std::string("\0", 1) + static_cast<char>(scan));
    uint8_t key = 0;
    DoorReadKey(key);
    return key;
  }
};

// One bar type with the BottomRow it must set and the rows it must draw, numbered from 1. A screen
// row that is not listed must stay blank.
struct LayoutCase {
  int16_t type;
  int16_t bottomRow;
  std::vector<std::pair<int, std::string>> rows;
};

TEST_F(StatusBarTest, Layouts) {
  const std::string help4 =
      "  \030/\031 Mins    ALT: L=Local C=Chat D=DOS Shell S=Snoop B=Status Bar T=Twit User  ";
  LayoutCase cases[] = {
      {0, 25, {}},
      {1, 24, {{25, " Ten Chars!" + std::string(24, ' ') + "ALT-F1 for HELP                Timeleft: 42 "}}},
      {2,
       23,
       {{24,
         PadRight(PadRight(PadRight(" Name: Ten Chars!", 40) + "Started: 09:58", 63) + " Time Left: 42", 80)},
        {25,
         PadRight(
             PadRight(PadRight(PadRight("  Bps: 38400", 24) + "Date: 3/15/2024", 40) + "Current: 10:00", 62) +
                 "ALT-F1 for HELP",
             80)}}},
      {3,
       25,
       {{1,
         PadRight(PadRight(PadRight(" Name: Ten Chars!", 40) + "Started: 09:58", 63) + " Time Left: 42", 80)},
        {2,
         PadRight(
             PadRight(PadRight(PadRight("  bps: 38400", 16) + "Date :3/15/2024", 40) + "Current: 10:00", 62) +
                 "  ALT-F1 for HELP",
             80)}}},
      {10,
       23,
       {{24,
         PadRight(PadRight(PadRight("  Bps: 38400", 26) + "ComPort: 0", 51) + "Local: TRUE", 76) + "Exit"},
        {25, PadRight(" Carrier Detect: TRUE", 80)}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.type);
    platform::ResetScreen();
    // 0 is no layout's answer, so the check below proves that the call itself set BottomRow.
    DoorSession().BottomRow = 0;
    DrawStatusBar(c.type);
    EXPECT_EQ(DoorSession().BottomRow, c.bottomRow);
    int drawn = 0;
    for (int row = 1; row <= 25; ++row) {
      bool expected = false;
      for (const auto& [number, text] : c.rows) {
        if (number != row) continue;
        expected = true;
        EXPECT_EQ(Row(row).substr(0, text.size()), text) << "row " << row;
        // Only the columns under the expected text are checked: 79 for type 1, 80 for the others.
        // The assertion stops at the first wrong cell instead of reporting a whole row.
        for (size_t col = 1; col <= text.size(); ++col)
          ASSERT_EQ(Attr(platform::Screen(), static_cast<int>(col), row), 0x70);
        ++drawn;
      }
      if (!expected) {
        EXPECT_EQ(Row(row), std::string(80, ' ')) << "row " << row;
      }
    }
    EXPECT_EQ(drawn, static_cast<int>(c.rows.size()));
  }
  // Type 4 puts the help text on row 25 and type 7 draws nothing over it. Both leave BottomRow
  // alone.
  platform::ResetScreen();
  DoorSession().BottomRow = 24;
  DrawStatusBar(4);
  EXPECT_EQ(DoorSession().BottomRow, 24);
  EXPECT_EQ(Row(25), help4);
  EXPECT_EQ(help4.size(), 80u);
  DrawStatusBar(7);
  EXPECT_EQ(DoorSession().BottomRow, 24);
  EXPECT_EQ(Row(25), help4);
}

// The mark uses up padding and moves nothing. On type 1, the 16 spaces after the help hint become
// 4 spaces, the 5 letters and 7 spaces; on type 2 the mark fits inside the 24 columns of the
// speed.
TEST_F(StatusBarTest, AUtf8CallerIsMarkedOnTheBar) {
  DoorSession().Charset = CallerCharset::kUtf8;
  DrawStatusBar(1);
  EXPECT_EQ(Row(25).substr(0, 79),
            " Ten Chars!" + std::string(24, ' ') + "ALT-F1 for HELP    UTF-8       Timeleft: 42 ")
      << "the minutes stay where they are";
  DrawStatusBar(2);
  EXPECT_EQ(Row(25).substr(0, 40), PadRight("  Bps: 38400 UTF-8", 24) + "Date: 3/15/2024 ");
}

TEST_F(StatusBarTest, OneLineBarLeavesTheRestOfTheRow) {
  // FastWrite counts from 0, so row 24 here is screen row 25.
  FastWrite(0, 24, 0x07, std::string(80, 'X'));
  DrawStatusBar(1);
  std::string row = Row(25);
  EXPECT_EQ(row.substr(35, 15), "ALT-F1 for HELP");
  // The bar ends at offset 78, so the X in column 80 survives with its old colour.
  EXPECT_EQ(row.substr(66, 14), "Timeleft: 42 X");
  EXPECT_EQ(Attr(platform::Screen(), 79, 25), 0x70);
  EXPECT_EQ(Attr(platform::Screen(), 80, 25), 0x07);
}

TEST_F(StatusBarTest, LongNamesAreNotPaddedAndTheRowIsCut) {
  // A space and 34 letters fill the 35 columns exactly, so the hint follows with no gap. With 90
  // letters the row holds the space and the first 79.
  DoorSession().UserName = std::string(34, 'n');
  DrawStatusBar(1);
  EXPECT_EQ(Row(25).substr(0, 51), " " + std::string(34, 'n') + "ALT-F1 for HELP ");
  DoorSession().UserName = std::string(90, 'm');
  DrawStatusBar(1);
  EXPECT_EQ(Row(25), " " + std::string(79, 'm'));
}

TEST_F(StatusBarTest, DrawingKeepsTheCursor) {
  GotoXY(12, 7);
  SetCursorShape(6, 7);
  uint16_t shape = SaveCursorShape();
  DrawStatusBar(2);
  EXPECT_EQ(LocalCursorCol(), 12);
  EXPECT_EQ(LocalCursorRow(), 7);
  EXPECT_EQ(SaveCursorShape(), shape);
}

// The help line is temporary: the minute change redraws the bar of StatusBarType and takes a
// minute off, 42 to 41.
TEST_F(StatusBarTest, HelpLineGivesWayAtTheNextMinute) {
  DoorSession().StatusBarType = 1;
  EXPECT_EQ(SysopKey(104), 1);
  EXPECT_EQ(Row(25).substr(0, 8), "  \030/\031 Mi");
  platform::AdvanceSimulatedClock(60 * 1000);
  uint8_t key = 0;
  DoorReadKey(key);
  EXPECT_EQ(Row(25).substr(0, 11), " Ten Chars!");
  EXPECT_NE(Row(25).find("Timeleft: 41 "), std::string::npos);
}

TEST_F(StatusBarTest, ArrowsChangeTheMinutes) {
  DoorSession().StatusBarType = 1;
  EXPECT_EQ(SysopKey(72), 1);
  EXPECT_EQ(DoorSession().TimeLeft, 43);
  EXPECT_NE(Row(25).find("Timeleft: 43 "), std::string::npos);
  DoorSession().TimeLeft = 1;
  // Taking the last minute away brings TimeLeft to 0 and also asks for the door to end.
  EXPECT_EQ(SysopKey(80), 1);
  EXPECT_EQ(DoorSession().TimeLeft, 0);
  EXPECT_TRUE(DoorSession().EndRequest);
}

// These two keys come back as their own scan codes, while the keys handled entirely inside the
// watch step come back as 1.
TEST_F(StatusBarTest, AltTThrowsTheCallerOutAndAltLIsRemembered) {
  EXPECT_EQ(SysopKey(20), 20);
  EXPECT_TRUE(DoorSession().EndRequest);
  EXPECT_EQ(SysopKey(38), 38);
  EXPECT_TRUE(DoorSession().LocalKeyFlag);
}

TEST_F(StatusBarTest, UnknownExtendedKeysDoNothing) {
  platform::ScreenState before = platform::Screen();
  for (uint8_t scan : {59, 15, 0, 255}) EXPECT_EQ(SysopKey(scan), 1) << int(scan);
  EXPECT_EQ(console, "");
  EXPECT_FALSE(DoorSession().EndRequest);
  EXPECT_EQ(Row(platform::Screen(), 1), Row(before, 1));
}

// The key swaps StatusBarType with AltStatusBarType, so 1 and 0 become 0 and 1, and a second press
// swaps them back. Switching off clears row 24 as well as the bar's row.
TEST_F(StatusBarTest, AltBSwitchesTheBarOffAndOn) {
  DoorSession().StatusBarType = 1;
  DoorSession().AltStatusBarType = 0;
  DrawStatusBar(1);
  FastWrite(0, 23, 0x1E, std::string(80, 'r'));  // row 24 holds text
  GotoXY(3, 20);
  EXPECT_EQ(SysopKey(48), 1);
  EXPECT_EQ(DoorSession().StatusBarType, 0);
  EXPECT_EQ(DoorSession().AltStatusBarType, 1);
  EXPECT_EQ(DoorSession().BottomRow, 25);
  EXPECT_EQ(Row(24), std::string(80, ' '));
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_EQ(Attr(platform::Screen(), 1, 24), 0x07);
  EXPECT_EQ(LocalCursorRow(), 20);
  EXPECT_EQ(LocalCursorCol(), 3);
  // Back on with the cursor on the last row: the text moves up out of the way.
  FastWrite(0, 24, 0x07, "bottom text");
  GotoXY(5, 25);
  EXPECT_EQ(SysopKey(48), 1);
  EXPECT_EQ(DoorSession().StatusBarType, 1);
  EXPECT_EQ(DoorSession().BottomRow, 24);
  EXPECT_EQ(LocalCursorRow(), 24);
  EXPECT_EQ(Row(24).substr(0, 11), "bottom text");
  EXPECT_EQ(Row(25).substr(0, 11), " Ten Chars!");
}

TEST_F(StatusBarTest, AltSBlanksTheLocalViewAndBringsItBack) {
  DoorSession().StatusBarType = 1;
  DoorWrite("visible");
  SetCursorShape(6, 7);
  // The shape is read before the key hides the cursor, so that the second press can be checked for
  // restoring it.
  uint16_t shape = SaveCursorShape();
  EXPECT_EQ(SysopKey(31), 1);
  EXPECT_FALSE(DoorSession().Snoop);
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Row(25).substr(0, 11), " Ten Chars!");
  EXPECT_TRUE(platform::CursorHidden());
  // Emptied so that only output from the next write could show up in it.
  console.clear();
  DoorWrite("unseen");
  EXPECT_EQ(console, "");
  EXPECT_EQ(SysopKey(31), 1);
  EXPECT_TRUE(DoorSession().Snoop);
  EXPECT_EQ(SaveCursorShape(), shape);
  EXPECT_EQ(Row(1), std::string(80, ' '));  // not repainted
  DoorWrite("again");
  EXPECT_EQ(Row(1).substr(0, 5), "again");
}

}  // namespace
