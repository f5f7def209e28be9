/*
 * Checks the menus, prompts, progress box and banner by the text, colours and cursor they leave on
 * the simulated screen. A test first queues keys and asks for a snapshot, then makes the call that
 * waits for those keys. The fixture's hook takes the picture at the first wait, so the snapshot
 * shows the screen before a key was handled, and the live screen shows it afterwards. Loops that
 * type keys call SetUp again for each case to reset the clock, the snapshots and the key times.
 */
#include "screenkit/menus.h"

#include <gtest/gtest.h>

#include <random>

#include "kit_fixture.h"
#include "screenkit/maker_banner.h"
#include "screenkit/progress_box.h"
#include "screenkit/prompts.h"
#include "screenkit/text_helpers.h"

namespace {

using namespace kit_test;

class Menus : public KitTest {
 protected:
  // A three-item menu at column 11, lines 6-8, width 5, on a blue ground so
  // a line rewritten in the normal colours shows.
  void DrawThreeItems() {
    FastWrite(10, 5, 0x1F, "One  ");
    FastWrite(10, 6, 0x1F, "Two  ");
    FastWrite(10, 7, 0x1F, "Three");
  }
};

TEST_F(Menus, StepMovesAndWrapsTheBar) {
  // A start outside 1 to 3 counts as 1: 7 with Down gives 2, and 0 with Enter gives 1. Esc gives
  // 0, and a key that does not move the bar keeps the selection.
  struct Case {
    int start;
    std::string key;
    int selection;
  } cases[] = {
      {1, kUp, 3},    {3, kDown, 1}, {2, kDown, 3}, {2, kUp, 1},  {3, kHome, 1}, {1, kEnd, 3},
      {2, "\x1b", 0}, {2, "\r", 2},  {2, "x", 2},   {0, "\r", 1}, {7, kDown, 2}, {2, kF2, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    DrawThreeItems();
    Type({c.key});
    size_t shot = SnapshotAfter(0);
    int selection = c.start;
    uint8_t key = 0;
    MenuStep(selection, key, 11, 6, 5, 3);
    EXPECT_EQ(selection, c.selection) << c.start << " " << int(c.key.back());
    EXPECT_EQ(key, static_cast<uint8_t>(c.key.back()));
    EXPECT_EQ(Kit().ExtendedKey, c.key.size() == 2);

    // While waiting the bar covered the (normalised) selected item.
    int highlighted = c.start < 1 || c.start > 3 ? 1 : c.start;
    for (int col = 11; col <= 15; ++col) {
      EXPECT_EQ(AttrAt(Shot(shot), col, 5 + highlighted), 0x70);
      EXPECT_EQ(AttrAt(col, 5 + highlighted), 0x07);  // bar removed
    }
    EXPECT_EQ(TextAt(11, 5 + highlighted, 5), TextAt(Shot(shot), 11, 5 + highlighted, 5));
    if (c.key == "\r") {
      EXPECT_EQ(WhereX(), 11);
      EXPECT_EQ(WhereY(), 5 + c.selection);
      EXPECT_FALSE(platform::CursorHidden());
    } else if (c.key != "\x1b") {
      EXPECT_TRUE(platform::CursorHidden());
    }
  }
}

TEST_F(Menus, SelectRunsUntilEnterOrEsc) {
  DrawThreeItems();
  // From 1, Down gives 2; the letter, Tab and PgDn move nothing; the second Down gives 3, which
  // Enter confirms.
  Type({kDown, "a", "\t", kPgDn, kDown, "\r"});
  int selection = 1;
  MenuSelect(selection, 11, 6, 5, 3);
  EXPECT_EQ(selection, 3);

  // Times the next keys from the present clock. The bar starts on 3, so Down wraps to 1 before Esc
  // turns the selection into 0.
  next_ = platform::ClockMillis();
  Type({kDown, "\x1b"});
  MenuSelect(selection, 11, 6, 5, 3);
  EXPECT_EQ(selection, 0);
}

TEST_F(Menus, HelpLinePaddedOrCutOnLine25) {
  GotoXY(5, 5);
  ShowHelpLine(" Leave the Frothwit Utility Program", 0, 7);
  EXPECT_EQ(platform::RowText(24), PadRight(" Leave the Frothwit Utility Program", 80));
  EXPECT_EQ(AttrAt(80, 25), 0x70);
  ShowHelpLine(std::string(90, 'h'), 7, 0);
  EXPECT_EQ(platform::RowText(24), std::string(80, 'h'));
  EXPECT_EQ(platform::RowText(0), std::string(80, ' '));  // no wrap, no scroll
  EXPECT_EQ(WhereX(), 5);
}

class Prompts : public KitTest {};

TEST_F(Prompts, PressEnterOnlyEndsWithEnterOrEsc) {
  // LastKey ends as 1 for Enter, not its character code 13, and as 27 for Esc.
  struct Case {
    std::vector<std::string> keys;
    uint8_t lastKey;
  } cases[] = {
      {{"a", kDown, kUp, " ", "\r"}, 1},
      {{"q", kEnd, "\x1b"}, 27},
  };
  for (const Case& c : cases) {
    SetUp();
    Type(c.keys);
    size_t shot = SnapshotAfter(0);
    PressEnter(26, 13);
    EXPECT_EQ(Kit().LastKey, c.lastKey);
    EXPECT_EQ(TextAt(26, 13, 25), " Press ENTER to Continue ");
    EXPECT_EQ(AttrAt(Shot(shot), 26, 13), 0x70);
    EXPECT_EQ(AttrAt(50, 13), 0x07);
    EXPECT_EQ(platform::ClockMillis(), next_);  // the last key ended it
  }
}

TEST_F(Prompts, ReportErrorShowsBoxBeepsAndRestores) {
  Pattern();
  GotoXY(30, 20);
  platform::ScreenState before = platform::Screen();
  Type({"x", kDown, "\r"});
  size_t shot = SnapshotAfter(0);
  ReportError(10, "Unable to open or create QUESTION.DAT", "FW_Util cannot continue.");

  const platform::ScreenState& box = Shot(shot);
  EXPECT_EQ(g_snapshots[shot].at, startMs_);
  EXPECT_EQ(TextAt(box, 3, 10, 2), "\xC9\xCD");
  EXPECT_EQ(TextAt(box, 77, 14, 2), "\xCD\xBC");
  EXPECT_EQ(AttrAt(box, 3, 10), 0x4F);
  EXPECT_EQ(TextAt(box, 21, 11, 37), "Unable to open or create QUESTION.DAT");
  EXPECT_EQ(TextAt(box, 28, 12, 24), "FW_Util cannot continue.");
  EXPECT_EQ(AttrAt(box, 28, 12), 0x4F);
  EXPECT_EQ(TextAt(box, 26, 13, 25), " Press ENTER to Continue ");
  // The shadow lies one column right of the frame and one line below it; column 80 keeps the
  // colour it had.
  EXPECT_EQ(AttrAt(box, 79, 11), kShadowAttr);
  EXPECT_EQ(AttrAt(box, 4, 15), kShadowAttr);
  EXPECT_EQ(AttrAt(box, 80, 11), before.cells[10][79].attr);

  EXPECT_TRUE(ScreenIs(before, 2));
  EXPECT_EQ(Kit().LastKey, 1);
}

TEST_F(Prompts, AskYesNoSplitsTheQuestion) {
  Type({"\x1b"});
  size_t shot = SnapshotAfter(0);
  EXPECT_EQ(AskYesNo(" You are about to PERMENANTLY erase this question.  Are you sure? "), "N");
  const platform::ScreenState& box = Shot(shot);
  // The question breaks at the blank in position 36, and both parts are padded to the 38 columns
  // from 22 to 59.
  EXPECT_EQ(TextAt(box, 22, 11, 38), PadRight(" You are about to PERMENANTLY erase ", 38));
  EXPECT_EQ(TextAt(box, 22, 12, 38), PadRight(" this question.  Are you sure?", 38));
  EXPECT_EQ(AttrAt(box, 22, 11), 0x4F);
  EXPECT_EQ(AttrAt(box, 59, 12), 0x4F);
  EXPECT_EQ(AttrAt(box, 21, 10), 0x07);  // the box itself in the normal colours
  EXPECT_EQ(TextAt(box, 38, 14, 3), " No");
  EXPECT_EQ(TextAt(box, 38, 15, 3), "Yes");
  EXPECT_EQ(AttrAt(box, 37, 14), 0x70);  // the bar on " No"
  EXPECT_EQ(AttrAt(box, 37, 15), 0x07);
}

TEST_F(Prompts, AskYesNoAnswers) {
  // Up from " No" wraps to "Yes", so a, Up, Enter gives Y. A letter answers at once whatever the
  // bar is on, and Esc means N even with the bar on "Yes".
  struct Case {
    std::vector<std::string> keys;
    const char* answer;
  } cases[] = {
      {{"y"}, "Y"},         {{"Y"}, "Y"},    {{"n"}, "N"},           {{"\r"}, "N"},
      {{kDown, "\r"}, "Y"}, {{"\x1b"}, "N"}, {{kDown, "\x1b"}, "N"}, {{"a", kUp, "\r"}, "Y"},
      {{kDown, "N"}, "N"},
  };
  for (const Case& c : cases) {
    SetUp();
    Pattern();
    GotoXY(7, 3);
    SetCursorShape(6, 8);
    platform::ScreenState before = platform::Screen();
    Type(c.keys);
    EXPECT_EQ(AskYesNo(" Delete this player? "), c.answer) << c.keys.size();
    EXPECT_TRUE(ScreenIs(before, 2));
  }
}

TEST_F(Prompts, AskYesNoWithoutBlankSplitsAt36) {
  Type({"\x1b"});
  size_t shot = SnapshotAfter(0);
  AskYesNo(std::string(36, 'a') + std::string(10, 'b'));
  EXPECT_EQ(TextAt(Shot(shot), 22, 11, 38), std::string(36, 'a') + "  ");
  EXPECT_EQ(TextAt(Shot(shot), 22, 12, 38), std::string(10, 'b') + std::string(28, ' '));
}

// Bursts of arbitrary keys (any byte, any scan code, F1 among them) leave
// the pop-ups with a valid answer and the screen as it was.
TEST_F(Prompts, ArbitraryKeysNeverBreakThePopups) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SetUp();
    Pattern();
    GotoXY(40, 20);
    platform::ScreenState before = platform::Screen();
    std::mt19937 random(seed);
    std::vector<std::string> keys;
    for (int i = 0; i < 120; ++i) {
      uint8_t byte = static_cast<uint8_t>(random() % 256);
      // Enter and the letters Y and N would end the prompt early, so they become k; Esc stays in.
      if (byte == 13 || byte == 'y' || byte == 'Y' || byte == 'n' || byte == 'N') byte = 'k';
      // A lone 0 byte is only the first half of an extended key, so it is given a scan code.
      keys.push_back(byte == 0 || random() % 4 == 0 ? Ext(static_cast<uint8_t>(random() % 256))
                                                    : std::string(1, static_cast<char>(byte)));
    }
    // The closing Escs leave help that may be open and then the prompt itself, so the call ends
    // even if the random keys did not end it.
    for (int i = 0; i < 8; ++i) keys.push_back("\x1b");
    Type(keys);
    std::string answer = AskYesNo(" Really? ");
    EXPECT_TRUE(answer == "Y" || answer == "N");
    EXPECT_EQ(WindowDepth(), 0);
    EXPECT_TRUE(ScreenIs(before, 2)) << "seed " << seed;
    platform::ClearScriptedKeys();
  }
}

class Progress : public KitTest {};

TEST_F(Progress, BarAtZeroQuarterAndDone) {
  Pattern();
  GotoXY(3, 3);
  platform::ScreenState before = platform::Screen();
  ProgressOpen(10, "Randomizing Question Base");
  EXPECT_EQ(TextAt(27, 11, 25), "Randomizing Question Base");
  EXPECT_EQ(TextAt(4, 12, 74), "%  0 " + std::string(69, '\xB0'));
  EXPECT_EQ(AttrAt(40, 12), 0x4F);
  EXPECT_EQ(TextAt(2, 10, 1), "\xC9");
  EXPECT_EQ(TextAt(79, 13, 1), "\xBC");

  // The line is a percent sign, three places for the percentage and a blank, then 69 bar cells.
  // Both values round down: 2 of 3 is 66.7 percent, shown as 66, with 46 cells full; 1 of 4 would
  // fill 17.25 cells, so 17. A total of 0 counts as done, and values out of range are held to 0
  // and 100 percent.
  struct Case {
    int32_t done, total;
    const char* percent;
    int full;
  } cases[] = {
      {0, 4, "  0 ", 0},  {1, 4, " 25 ", 17}, {4, 4, "100 ", 69}, {2, 3, " 66 ", 46},
      {1, 69, "  1 ", 1}, {0, 0, "100 ", 69}, {9, 4, "100 ", 69}, {-3, 4, "  0 ", 0},
  };
  for (const Case& c : cases) {
    DrawProgressBar(10, c.done, c.total);
    EXPECT_EQ(TextAt(4, 12, 74),
              std::string("%").append(c.percent).append(c.full, '\xDB').append(69 - c.full, '\xB0'))
        << c.done << "/" << c.total;
  }
  ProgressClose(10);
  EXPECT_TRUE(ScreenIs(before));
}

TEST_F(Progress, MakerBannerSixLinesAtTheCursor) {
  GotoXY(1, 3);
  MakerBanner();
  EXPECT_EQ(TextAt(1, 3, 13), std::string(12, ' ') + "\xC9");
  for (int line = 4; line <= 7; ++line) {
    EXPECT_EQ(TextAt(13, line, 1), "\xBA");
    EXPECT_EQ(TextAt(68, line, 1), "\xBA");
    EXPECT_EQ(AttrAt(13, line), 0x07);
    EXPECT_EQ(AttrAt(16, line), 0x01);  // logo
    EXPECT_EQ(AttrAt(28, line), 0x02);  // texts
  }
  EXPECT_EQ(TextAt(13, 8, 1), "\xC8");
  EXPECT_EQ(TextAt(68, 8, 1), "\xBC");
  EXPECT_EQ(WhereY(), 8);  // the last line is not ended
  EXPECT_EQ(WhereX(), 69);
  EXPECT_EQ(platform::RowText(8), std::string(80, ' '));
}

}  // namespace
