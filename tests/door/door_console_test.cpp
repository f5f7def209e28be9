/*
 * Checks the door's text output by what it leaves in two places: the console bytes captured by the
 * fixture, and the local 80 by 25 screen, read back through Row, Attr and the cursor calls. SetUp
 * puts the shared session in local mode with a known user. A test then sets fields such as
 * Graphics, Snoop, StatusBarType or BottomRow before it writes, because the output depends on
 * them. Rows and columns count from 1, except in platform::SetCell and GetCell, which count from
 * 0.
 */
#include "door/door_console.h"

#include <gtest/gtest.h>

#include "door/input_watch.h"
#include "door/status_bar.h"
#include "tests/support/door_fixture.h"

namespace {

class DoorConsoleTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    DoorSession().LocalMode = true;
    DoorSession().UserName = "Tester";
  }
};

TEST_F(DoorConsoleTest, LocalTextGoesToTheConsoleAndTheScreen) {
  DoorWrite("Hello");
  DoorWriteLn(" there");
  DoorWrite("");
  EXPECT_EQ(console, "Hello there\r\n");
  EXPECT_EQ(Row(1).substr(0, 11), "Hello there");
  EXPECT_EQ(LocalCursorRow(), 2);
  EXPECT_EQ(LocalCursorCol(), 1);
}

TEST_F(DoorConsoleTest, SnoopOffInLocalModeShowsNothing) {
  DoorSession().Snoop = false;
  DoorSession().StatusBarType = 1;
  // A clear-screen sequence makes the door redraw the bar when snoop is on, so it is the write
  // most likely to let something through here.
  DoorWrite("\033[2Jhidden");
  EXPECT_EQ(console, "");
  EXPECT_EQ(Row(25), std::string(80, ' '));  // no status bar drawn
}

TEST_F(DoorConsoleTest, ClearScreenRedrawsTheStatusBar) {
  for (uint8_t graphics : {0, 1}) {
    DoorSession().Graphics = graphics;
    DoorSession().StatusBarType = 1;
    // The second pass needs an empty screen, or the bar from the first pass would satisfy the
    // checks.
    platform::ResetScreen();
    DoorWrite("\033[2J");
    EXPECT_EQ(Row(25).substr(0, 7), " Tester");
    EXPECT_EQ(Attr(platform::Screen(), 1, 25), 0x70);
  }
}

TEST_F(DoorConsoleTest, ScrollingStopsAboveTheStatusBar) {
  DoorSession().StatusBarType = 1;
  DrawStatusBar(1);
  ASSERT_EQ(DoorSession().BottomRow, 24);
  std::string bar = Row(25);
  for (int line = 1; line <= 30; ++line) DoorWriteLn("line " + std::to_string(line));
  EXPECT_EQ(LocalCursorRow(), 24);
  EXPECT_EQ(Row(25), bar);
  EXPECT_EQ(Row(23).substr(0, 8), "line 30 ");
  EXPECT_EQ(Row(24), std::string(80, ' '));
  // The line that came free takes blue on black.
  EXPECT_EQ(Attr(platform::Screen(), 1, 24), 0x01);
}

TEST_F(DoorConsoleTest, LineEndOnTheBottomRowKeepsTheCursorThere) {
  DoorSession().BottomRow = 24;
  // Counted from 0, this is column 1 of row 25. A scroll of the whole screen would lift the Z to
  // row 24.
  platform::SetCell(0, 24, 'Z', 0x07);
  GotoXY(5, 24);
  DoorWrite("\r\n");
  EXPECT_EQ(LocalCursorRow(), 24);
  EXPECT_EQ(LocalCursorCol(), 1);
  EXPECT_EQ(platform::GetCell(0, 24).ch, 'Z');
}

TEST_F(DoorConsoleTest, WrappingPastTheLastColumnAlsoStaysAbove) {
  DoorSession().BottomRow = 23;
  GotoXY(1, 23);
  // The first 80 characters fill row 23, the wrap scrolls them up to row 22, and the 81st lands in
  // column 1, leaving the cursor in column 2.
  DoorWrite(std::string(81, 'w'));
  EXPECT_EQ(LocalCursorRow(), 23);
  EXPECT_EQ(LocalCursorCol(), 2);
  EXPECT_EQ(Row(22), std::string(80, 'w'));
}

TEST_F(DoorConsoleTest, MirrorGivesTheSameScreenWhateverTheWritesSize) {
  // Text goes to the local screen in runs; the screen, the status bar kept
  // and the cursor must be those of the same text written a byte at a time.
  struct Case {
    const char* name;
    int col, row;  // where the cursor starts
    std::string text;
  };
  // One erasure for each of the 46 characters of the page prompt in the first case.
  const std::string erase = [] {
    std::string e;
    for (int i = 0; i < 46; ++i) e += "\b \b";
    return e;
  }();
  const Case cases[] = {
      {"page prompt erased above the bar", 1, 24,
       "Press (S) to stop, any other key to continue: " + erase + "next"},
      {"returns and bells across column 80", 70, 24,
       std::string(9, 'a') + "\r\a" + std::string(85, 'b') + "\r\bc"},
      {"text wraps onto the bar's row", 75, 24, "12345\b\b\rxyz" + std::string(90, 'q') + "\r\n" + erase},
      {"cursor starts on the bar's row", 10, 25, "\b\rcd\a" + std::string(20, 'e')},
      {"escapes between", 78, 23, "\033[1mAB\b\033[0m\r" + std::string(80, '-') + "\033[2;5Hz\r"},
      {"sequences that move onto the bar's row", 1, 20, "\033[25;3HX\033[9BY\033[1;33;44mZ\033[0m"},
      {"an ESC inside a sequence starts another", 5, 24,
       "\033[1\033[7mR\033[\033[2Bq\033" + std::string(20, ';') + "m"},
  };
  for (const Case& c : cases) {
    std::string screens[2];
    for (int bytewise = 0; bytewise < 2; ++bytewise) {
      platform::ResetScreen();
      // Some texts cut off or restart an escape sequence, so parser state left by one pass must
      // not reach the next.
      platform::ResetAnsiParser();
      DoorSession().StatusBarType = 1;
      DrawStatusBar(1);
      ASSERT_EQ(DoorSession().BottomRow, 24);
      GotoXY(c.col, c.row);
      if (bytewise) {
        for (char ch : c.text) DoorWrite(std::string_view(&ch, 1));
      } else {
        DoorWrite(c.text);
      }
      // Text, attributes and cursor go into one string, so a single comparison covers all three.
      std::string& shot = screens[bytewise];
      for (int row = 1; row <= 25; ++row) {
        shot += Row(row) + "|";
        for (int col = 1; col <= 80; ++col) shot += static_cast<char>(Attr(platform::Screen(), col, row));
      }
      shot += std::to_string(LocalCursorCol()) + "," + std::to_string(LocalCursorRow());
    }
    EXPECT_EQ(screens[0], screens[1]) << c.name;
  }
}

TEST_F(DoorConsoleTest, GotoXYOnlyInAnsiMode) {
  DoorGotoXY(71, 1);
  EXPECT_EQ(console, "");
  DoorSession().Graphics = 1;
  DoorGotoXY(71, 1);
  // The call takes column then row, while the sequence carries row then column.
  EXPECT_EQ(console, "\033[1;71H");
  EXPECT_EQ(LocalCursorCol(), 71);
}

TEST_F(DoorConsoleTest, CenterRoundsHalvesAwayFromZero) {
  // The pad is half of what remains of 80 columns: 71 / 2 = 35.5 becomes 36, and for 85 characters
  // -2.5 becomes -3.
  EXPECT_EQ(CenterPad(9), 36);
  EXPECT_EQ(CenterPad(10), 35);
  EXPECT_EQ(CenterPad(80), 0);
  EXPECT_EQ(CenterPad(85), -3);
  DoorCenter("123456789");
  EXPECT_EQ(console, std::string(36, ' ') + "123456789");
  console.clear();
  DoorSession().Graphics = 1;
  GotoXY(1, 5);
  DoorCenterLn(std::string(80, 'c'));
  // In ANSI mode the pad itself is sent as the column, so a full-width line gives column 0.
  EXPECT_EQ(console, "\033[5;0H" + std::string(80, 'c') + "\r\n");
  console.clear();
  DoorCenter("1234567890");
  // The 80 characters moved the cursor from row 5 to row 6 and the line end to row 7. Ten
  // characters give a pad of 35.
  EXPECT_EQ(console.substr(0, 7), "\033[7;35H");
}

TEST_F(DoorConsoleTest, PressAnyKeyPromptsWaitsAndErases) {
  DoorSession().Graphics = 1;
  DoorSession().StatusBarType = 1;
  Type("x");
  DoorPressAnyKey();
  EXPECT_EQ(console, "\033[0;37mPress Any Key to Continue: \033[0m" + Erase(27));
  EXPECT_FALSE(platform::KeyPressed());  // the key is taken
  EXPECT_EQ(Row(25).substr(0, 7), " Tester");
}

TEST_F(DoorConsoleTest, PressAnyKeyInPlainModeSendsNoEscapes) {
  Type("\r");
  DoorPressAnyKey();
  EXPECT_EQ(console, "Press Any Key to Continue: " + Erase(27));
}

TEST_F(DoorConsoleTest, PressAnyKeyReturnsAtOnceWhenTheSessionEnds) {
  DoorSession().EndRequest = true;
  DoorPressAnyKey();
  EXPECT_EQ(console, "");
}

TEST_F(DoorConsoleTest, PressAnyKeyWithNoTimeLeftActsAsABlank) {
  // No key is typed, so the call has to return by itself.
  DoorSession().TimeLeft = 0;
  DoorPressAnyKey();
  // The watch step also ends the session when no time is left, so the
  // prompt stays on the screen.
  EXPECT_TRUE(DoorSession().EndRequest);
  EXPECT_EQ(console, "Press Any Key to Continue: ");
}

TEST_F(DoorConsoleTest, PressAnyKeyDoesNotCountTheTimeBefore) {
  // A fixed text instead of the current time: if the minutes between the two were charged,
  // TimeLeft would not stay at 50.
  DoorSession().ClockLast = "09:00";
  DoorSession().TimeLeft = 50;
  Type(" ");
  DoorPressAnyKey();
  EXPECT_EQ(DoorSession().TimeLeft, 50);
}

TEST_F(DoorConsoleTest, StatusLinesCarryTheMarker) {
  DoorStatusLine(" Operating in local mode.");
  EXPECT_EQ(console, " \026 Operating in local mode.\r\n");
}

}  // namespace
