// The play screen row by row and colour by colour, the title line, and the
// opening cartoon as the door sends it.
#include "game/game_screens.h"

#include <gtest/gtest.h>

#include "game/game_state.h"
#include "game/intro_cartoon.h"
#include "tests/game/game_fixture.h"

namespace {

// Checks what the drawing code leaves on the simulated console, as cells and attributes or as the
// exact bytes sent. GameScreensTest queues the keys of a whole local game, runs it, and then looks
// at a snapshot taken at one prompt or searches the text in `console`. ScreenCallsTest runs no
// session: it fills the session and game state by hand and calls the drawing functions directly.
// Bank, players and keys must be in place before Run(), which returns when the call is over.
class GameScreensTest : public GameFixture {
 protected:
  static std::string Text(const platform::ScreenState& s, int col, int row, int length) {
    return Row(s, row).substr(col - 1, length);
  }
  // Every cell of the run has this attribute.
  static ::testing::AssertionResult Color(const platform::ScreenState& s, int col, int row, int length,
                                          uint8_t attr) {
    for (int c = col; c < col + length; ++c) {
      if (Attr(s, c, row) != attr)
        return ::testing::AssertionFailure() << "column " << c << " row " << row << " has attribute "
                                             << int(Attr(s, c, row)) << ", not " << int(attr);
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(GameScreensTest, PlayScreenAtTheAnswerPrompt) {
  MakeBankRightAnswers({2});
  PlayerRec start = Known(1, "Sid Screen");
  start.Score = 1234;
  start.BeersToday = 0;  // nothing garbled
  start.TotalBeers = 98765;
  MakePlayers({start});
  Login("Sid Screen", true);
  Round('b');
  Stop();
  Run();
  ASSERT_GE(snapshots.size(), 5u);
  // Steps 0 to 2 are the login, 3 is the menu and 4 the answer prompt.
  const platform::ScreenState& s = snapshots[4];  // waiting for the answer
  const uint8_t grey = 0x07, red = 0x0C, title = 0x1F;

  // The heading is filled up to 60 characters, which puts the label at column 61; the minutes
  // after it stay blank until a minute turns.
  std::string heading = " " + Game().ProductLine + "   " + Game().NoticeLine;
  EXPECT_EQ(Text(s, 1, 1, 60), heading + std::string(60 - heading.size(), ' '));
  EXPECT_EQ(Text(s, 61, 1, 10), "Timeleft: ");
  EXPECT_TRUE(Color(s, 1, 1, 80, title));
  EXPECT_EQ(Row(s, 2), std::string(80, ' '));
  // Centred as the kit centres in ANSI mode: the pad is the column.
  EXPECT_EQ(Text(s, 16, 3, 48), kCreditLine);
  EXPECT_TRUE(Color(s, 16, 3, 48, grey));
  EXPECT_EQ(Row(s, 4), std::string(80, ' '));
  EXPECT_EQ(Text(s, 1, 5, 10), "Question ]");
  EXPECT_TRUE(Color(s, 1, 5, 9, grey));
  EXPECT_EQ(Text(s, 11, 5, 69), std::string(69, '\315'));
  EXPECT_TRUE(Color(s, 10, 5, 70, red));
  EXPECT_EQ(Text(s, 1, 6, 20), "Question 1 line one ");
  EXPECT_EQ(Text(s, 1, 7, 20), "Question 1 line two ");
  EXPECT_EQ(Row(s, 8), std::string(79, '\315') + " ");
  EXPECT_TRUE(Color(s, 1, 8, 79, red));
  EXPECT_EQ(Text(s, 1, 9, 80), "Answers ]" + std::string(70, '\315') + " ");
  EXPECT_TRUE(Color(s, 1, 9, 8, grey));
  EXPECT_TRUE(Color(s, 9, 9, 71, red));
  for (int k = 0; k < 4; ++k) {
    std::string letter(1, static_cast<char>('A' + k));
    EXPECT_EQ(Text(s, 1, 10 + k, 13), letter + ": Answer 1" + letter + " ");
  }
  EXPECT_EQ(Row(s, 14), std::string(79, '\315') + " ");
  const std::string scores = "Your Score:  1234   Number of Beers Today:  0   Total Beers: 98765";
  EXPECT_EQ(Row(s, 15), scores + std::string(80 - scores.size(), ' '));
  // Labels and the blanks beside them are red, the numbers grey: the score at columns 14 to 17,
  // today's beers two wide at 44 and 45, the total at 62 to 66.
  EXPECT_TRUE(Color(s, 1, 15, 13, red));
  EXPECT_TRUE(Color(s, 14, 15, 4, grey));
  EXPECT_TRUE(Color(s, 18, 15, 26, red));
  EXPECT_TRUE(Color(s, 44, 15, 2, grey));
  EXPECT_TRUE(Color(s, 46, 15, 16, red));
  EXPECT_TRUE(Color(s, 62, 15, 5, grey));
  // The 19 characters of the prompt put the field at column 20. Its shade character is followed by
  // a backspace, so the cursor still stands on the field.
  EXPECT_EQ(s.cursorRow + 1, 16);
  EXPECT_EQ(s.cursorCol + 1, 20);
  for (int row = 17; row <= 23; ++row) EXPECT_EQ(Row(s, row), std::string(80, ' ')) << row;
}

// The minute tick writes the minutes left after "Timeleft:" on row 1: only
// while the header line is on screen. A minute that turns on the title
// screen or on last month's rankings leaves those screens as they are; one
// that turns at the menu shows at once.
TEST_F(GameScreensTest, MinutesLeftOnlyWhereTheHeaderLineIs) {
  struct Case {
    const char* label;
    char choice;       // at the menu ('s' stops at once)
    bool onTitle;      // the minute turns on the title screen
    bool onOldScores;  // ... on last month's rankings
    bool shown;
  } cases[] = {
      {"title screen", 's', true, false, false},
      {"last month's rankings", 'm', false, true, false},
      {"menu", 's', false, false, true},
  };
  // Captures nothing, so the unary plus below turns it into a plain function pointer that can
  // share a conditional with nullptr.
  const auto nextMinute = [] { platform::AdvanceSimulatedClock(60 * 1000); };
  // Column 71 follows the ten characters of "Timeleft: " that start at 61; one minute off the
  // session's 60 leaves 59.
  const std::string corner = "\033[1;71H\033[1;37m\033[44m59\033[K";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NewScene();
    MakeBankRightAnswers({1});
    MakePlayers({Known(1, "Tim Ticker")});
    // Without this file M shows nothing and asks for no key, and the key step below would find no
    // prompt.
    WriteFile("OLDSCORE.ANS", "\033[2J\033[1;1HLast month's belchers\r\n");
    At("What is your name: ", "Tim Ticker\r");
    At("(Y/n) ", "\r");
    At(kAnyKey, " ", c.onTitle ? +nextMinute : nullptr);
    if (c.choice == 'm') {
      At(kMenuPrompt, "m\r");
      At(kAnyKey, " ", c.onOldScores ? +nextMinute : nullptr);
    }
    At(kMenuPrompt, "s\r", c.shown ? +nextMinute : nullptr);
    At(kAnyKey, " ");
    At(kAnyKey, " ");
    EXPECT_EQ(Run(), 0);
    // The minute is counted in each case, even where it may not be drawn.
    EXPECT_EQ(DoorSession().TimeLeft, 59);
    EXPECT_EQ(console.find(corner) != std::string::npos, c.shown) << Printable(console);
  }
}

class ScreenCallsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    DoorSession().LocalMode = true;
    DoorSession().UserName = "Tester";
    Game().ProductLine = "Frothwit Door Ver 1.10";
    Game().NoticeLine = "Notice";
  }
};

TEST_F(ScreenCallsTest, TitleLineBytesAndALongNoticePushingTimeleftRight) {
  DoorSession().Graphics = 1;
  DrawTopLine();
  // 1 + 22 + 3 + 6 = 32 characters, so 28 blanks reach column 60. The erase to the end of the line
  // comes while blue is still set and colours the rest of the row.
  EXPECT_EQ(console, "\033[0m\033[2J\033[1;37m\033[44m Frothwit Door Ver 1.10   Notice" +
                         std::string(28, ' ') + "Timeleft: \033[K\033[0m\r\n");
  EXPECT_EQ(Row(1).substr(60, 10), "Timeleft: ");

  console.clear();
  Game().NoticeLine = std::string(40, 'n');  // 22 + 3 + 40 = 65 characters
  DrawTopLine();
  // With its leading blank the heading is 66 long, beyond 60: no fill is added and the label
  // follows at once, at index 66 (column 67).
  EXPECT_EQ(Row(1).substr(66, 10), "Timeleft: ");
}

TEST_F(ScreenCallsTest, PlainModeDrawsNoFrameAndNoTitle) {
  DoorSession().Graphics = 0;
  DrawTopLine();
  DrawGameFrame();
  EXPECT_EQ(console, "");
}

TEST_F(ScreenCallsTest, FrameBytesLeaveTheCursorAtRowSixteen) {
  DoorSession().Graphics = 1;
  DrawGameFrame();
  std::string line79(79, '\315');
  // From row 3 the line ends lead to rows 5, 8, 9, 14, 15 and at last 16. The full-width rules
  // carry no colour code of their own and take the red set at the bracket before them.
  EXPECT_TRUE(InOrder({"Timeleft: \033[K\033[0m\r\n",
                       "\r\n\033[0;37m\033[3;16H" + std::string(kCreditLine) +
                           "\r\n\r\nQuestion \033[1;31m]" + std::string(69, '\315') + "\r\n\r\n\r\n" +
                           line79 + "\r\n\033[0;37mAnswers \033[1;31m]" + std::string(70, '\315') +
                           "\r\n\r\n\r\n\r\n\r\n" + line79 + "\r\n" + kScoreLine + "\r\n"}));
  EXPECT_EQ(LocalCursorRow(), 16);
  EXPECT_EQ(LocalCursorCol(), 1);
}

TEST_F(ScreenCallsTest, IntroInAnsiEndsAtRowTwentyThree) {
  DoorSession().Graphics = 1;
  ShowIntroScreen();
  std::string pieces;
  for (const std::string& piece : IntroCartoonAnsiPieces()) pieces += piece;
  // The cartoon itself ends on row 20; the extra move after it leaves the cursor at the start of
  // row 23.
  EXPECT_EQ(console, pieces + "\033[23;1H");
  EXPECT_EQ(LocalCursorRow(), 23);
  EXPECT_EQ(LocalCursorCol(), 1);
  EXPECT_NE(Row(4).find("Where's the"), std::string::npos);
}

TEST_F(ScreenCallsTest, IntroInPlainModeIsTheCartoonBetweenEmptyLines) {
  DoorSession().Graphics = 0;
  ShowIntroScreen();
  std::string expected = "\r\n\r\n";
  std::vector<std::string> lines = IntroCartoonPlainLines();
  ASSERT_EQ(lines.size(), 18u);
  for (const std::string& line : lines) expected += line + "\r\n";
  EXPECT_EQ(console, expected + "\r\n");
}

}  // namespace
