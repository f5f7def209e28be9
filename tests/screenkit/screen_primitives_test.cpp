/*
 * Checks the kit's drawing layer directly against the screen model: raw writes, cursor position
 * and shape, the stack of saved windows, boxes with shadows, scrolling and centring. No keys or
 * clock are needed, so the tests build on the plain kit fixture. Two coordinate systems meet here:
 * FastWrite, the scroll calls and the platform cell functions count from 0, while GotoXY,
 * SaveWindow and DrawBox count from 1. Many tests fill the screen with a pattern and copy it
 * first, so that a cell changed by mistake differs from the copy.
 */
#include "screenkit/screen_primitives.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/screen_model.h"
#include "tests/screenkit/kit_fixture.h"

namespace {

using platform::GetCell;
using platform::RowText;
using platform::Screen;

class ScreenPrimitives : public kit_test::FreshKitTest {
 protected:
  // The kit record is a fixture member and so new for each test, but the screen is shared by the
  // whole program and has to be blanked here.
  void SetUp() override {
    FreshKitTest::SetUp();
    platform::ResetScreen();
    ResetWindowStack();
  }

  // Fills the screen with a recognisable pattern: every cell a distinct
  // character and attribute, so a wrong restore or shadow shows.
  static void Pattern() {
    // Neighbouring cells differ in both parts: row 0, column 0 is 'A' with 0x10, and the cell
    // below it is 'B' with 0x13. Attributes stay within 0x10-0x6F, so the normal 0x07 never occurs
    // in the pattern.
    for (int row = 0; row < platform::kScreenRows; ++row)
      for (int col = 0; col < platform::kScreenCols; ++col)
        platform::SetCell(col, row, static_cast<uint8_t>('A' + (row + col) % 26),
                          static_cast<uint8_t>(0x10 + (row * 3 + col) % 0x60));
  }

  // Row and column count from 0 here, unlike the arguments of DrawBox and GotoXY.
  static std::string Span(int row, int col, int count) { return RowText(row).substr(col, count); }
};

// Every cell (character and attribute) as in `expected`; names the first
// cell that differs.
::testing::AssertionResult CellsAre(const platform::ScreenState& expected) {
  // Compares cells only. Cursor position and shape are left out, so tests that care about them
  // check them separately.
  for (int row = 0; row < platform::kScreenRows; ++row)
    for (int col = 0; col < platform::kScreenCols; ++col)
      if (!(Screen().cells[row][col] == expected.cells[row][col]))
        return ::testing::AssertionFailure()
               << "cell column " << col + 1 << " line " << row + 1 << " differs";
  return ::testing::AssertionSuccess();
}

TEST_F(ScreenPrimitives, FastWriteWrapsAtColumn79AndLeavesCursorAndColors) {
  // Cursor and current colour are set to values the write does not use, so a write that went
  // through them would show.
  platform::MoveCursor(5, 5);
  Screen().textAttr = 0x1E;
  FastWrite(78, 3, 0x4F, "abc");
  EXPECT_EQ(Span(3, 78, 2), "ab");
  EXPECT_EQ(GetCell(0, 4).ch, 'c');
  EXPECT_EQ(GetCell(0, 4).attr, 0x4F);
  EXPECT_EQ(GetCell(1, 4).ch, ' ');
  EXPECT_EQ(Screen().cursorCol, 5);
  EXPECT_EQ(Screen().cursorRow, 5);
  EXPECT_EQ(Screen().textAttr, 0x1E);
}

TEST_F(ScreenPrimitives, FastWriteFillsLastLineWithoutScrolling) {
  FastWrite(0, 0, 0x07, "top");
  FastWrite(0, 24, 0x70, std::string(80, 'x'));
  EXPECT_EQ(RowText(24), std::string(80, 'x'));
  EXPECT_EQ(GetCell(79, 24).attr, 0x70);
  EXPECT_EQ(Span(0, 0, 3), "top");  // nothing scrolled up
}

TEST_F(ScreenPrimitives, FastWriteCutsAt80AndStopsAtLastCell) {
  // The text is cut to 80 characters before it is laid out, so "OVER" is dropped and does not wrap
  // to row 11. Wrapping happens only when a shorter text starts too far right.
  FastWrite(0, 10, 0x07, std::string(80, 'a') + "OVER");
  EXPECT_EQ(RowText(10), std::string(80, 'a'));
  EXPECT_EQ(RowText(11), std::string(80, ' '));
  FastWrite(78, 24, 0x07, "xyz");
  EXPECT_EQ(Span(24, 78, 2), "xy");
  EXPECT_EQ(RowText(0), std::string(80, ' '));  // no wrap to the top
  FastWrite(0, 0, 0x07, "");
  EXPECT_EQ(RowText(0), std::string(80, ' '));
}

TEST_F(ScreenPrimitives, PackedPositionIsColumnLowLineHigh) {
  platform::MoveCursor(9, 4);
  EXPECT_EQ(GetCursorPos(), 0x050A);
  SetCursorPos(0x1950);  // column 80, line 25
  EXPECT_EQ(Screen().cursorCol, 79);
  EXPECT_EQ(Screen().cursorRow, 24);
}

TEST_F(ScreenPrimitives, CursorMovesOffScreenAreIgnored) {
  GotoXY(10, 10);
  // One position past each of the four edges. The cursor is not put back between cases, so both
  // ways of moving it must leave it at 10,10 each time.
  for (auto [col, line] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}}) {
    GotoXY(col, line);
    SetCursorPos(PackPos(col, line));
    EXPECT_EQ(WhereX(), 10);
    EXPECT_EQ(WhereY(), 10);
  }
}

TEST_F(ScreenPrimitives, CursorShapePacksFirstLowLastHigh) {
  SetCursorShape(7, 8);
  // The shape is saved before 255,255 hides the cursor, and restoring the packed value makes it
  // visible again.
  uint16_t underline = SaveCursorShape();
  EXPECT_EQ(underline, 0x0807);
  SetCursorShape(255, 255);
  EXPECT_TRUE(platform::CursorHidden());
  RestoreCursorShape(underline);
  EXPECT_EQ(Screen().shapeFirst, 7);
  EXPECT_EQ(Screen().shapeLast, 8);
  EXPECT_FALSE(platform::CursorHidden());
}

TEST_F(ScreenPrimitives, SetColorsAndReadCharAtCursor) {
  SetColors(14, 1);
  // Foreground 14 is the low half and background 1 the high half: 1 * 16 + 14 = 0x1E.
  EXPECT_EQ(Screen().textAttr, 0x1E);
  platform::SetCell(3, 2, 'Q', 0x4F);
  GotoXY(4, 3);
  EXPECT_EQ(ReadCharAtCursor(), 'Q');
}

TEST_F(ScreenPrimitives, SaveAndRestoreWindowGiveBackCellsCursorAndShape) {
  Pattern();
  platform::ScreenState before = Screen();
  GotoXY(12, 7);
  SetCursorShape(7, 8);
  before.cursorCol = 11;
  before.cursorRow = 6;
  before.shapeFirst = 7;
  before.shapeLast = 8;

  SaveWindow(3, 2, 79, 23);
  EXPECT_EQ(WindowDepth(), 1);
  EXPECT_EQ(WhereX(), 12);
  EXPECT_EQ(WhereY(), 7);
  EXPECT_EQ(SaveCursorShape(), 0x0807);

  DrawBox(3, 2, 78, 22, 15, 4);
  // Moved away on purpose, so that finding the cursor at 12,7 afterwards proves the restore put it
  // back.
  GotoXY(40, 20);
  RestoreWindow(3, 2, 79, 23);

  EXPECT_EQ(WindowDepth(), 0);
  EXPECT_EQ(WhereX(), 12);
  EXPECT_EQ(WhereY(), 7);
  EXPECT_EQ(SaveCursorShape(), 0x0807);
  EXPECT_TRUE(CellsAre(before));
}

TEST_F(ScreenPrimitives, NestedWindowsRestoreInReverseOrder) {
  Pattern();
  platform::ScreenState original = Screen();
  SaveWindow(1, 1, 80, 25);
  DrawBox(10, 5, 50, 15, 7, 0);
  platform::ScreenState withFirstBox = Screen();
  // The inner area lies within the outer window and overlaps the first box, so its restore must
  // bring back that box and not the pattern.
  SaveWindow(20, 8, 61, 20);
  DrawBox(21, 10, 60, 16, 15, 4);
  RestoreWindow(20, 8, 61, 20);
  EXPECT_TRUE(CellsAre(withFirstBox));
  RestoreWindow(1, 1, 80, 25);
  EXPECT_TRUE(CellsAre(original));
}

TEST_F(ScreenPrimitives, SeventhSaveIsIgnoredAndSoIsItsRestore) {
  Pattern();
  for (int i = 0; i < kWindowStackSize; ++i) SaveWindow(1, 1, 80, 25);
  EXPECT_EQ(WindowDepth(), 6);

  platform::ScreenState before = Screen();
  // A save on a full stack stores nothing but is counted, which keeps saves and restores in pairs
  // for the caller.
  SaveWindow(1, 1, 80, 25);  // the seventh
  EXPECT_EQ(WindowDepth(), 6);
  EXPECT_EQ(IgnoredWindowSaves(), 1);
  EXPECT_TRUE(CellsAre(before));

  // The seventh window's restore must not pop the sixth entry.
  FillDesktop(15, 1);
  RestoreWindow(1, 1, 80, 25);
  EXPECT_EQ(WindowDepth(), 6);
  // The restore used up the ignored save instead of a stack entry, so the desktop shading is still
  // on the screen.
  EXPECT_EQ(IgnoredWindowSaves(), 0);
  EXPECT_EQ(GetCell(0, 0).ch, 0xB0);

  // The sixth restore brings back the screen as the sixth save saw it.
  RestoreWindow(1, 1, 80, 25);
  EXPECT_EQ(WindowDepth(), 5);
  EXPECT_TRUE(CellsAre(before));
}

TEST_F(ScreenPrimitives, RestoreWithEmptyStackChangesNothing) {
  Pattern();
  GotoXY(30, 12);
  platform::ScreenState before = Screen();
  RestoreWindow(1, 1, 80, 25);
  EXPECT_EQ(WindowDepth(), 0);
  EXPECT_EQ(WhereX(), 30);
  EXPECT_TRUE(CellsAre(before));
}

TEST_F(ScreenPrimitives, DrawBoxFrameInteriorAndShadow) {
  Pattern();
  platform::ScreenState before = Screen();
  DrawBox(3, 2, 10, 5, 15, 4);
  EXPECT_EQ(Span(1, 2, 8), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(Span(2, 2, 8), "\xBA      \xBA");
  EXPECT_EQ(Span(3, 2, 8), "\xBA      \xBA");
  EXPECT_EQ(Span(4, 2, 8), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  for (int col = 2; col <= 9; ++col) EXPECT_EQ(GetCell(col, 2).attr, 0x4F);

  // Right shadow: column 11 on lines 3-5, not line 2.
  EXPECT_EQ(GetCell(10, 1), before.cells[1][10]);
  // A shadow changes only the attribute, so the text beneath stays readable. It starts one line
  // below the top of the box.
  for (int line = 3; line <= 5; ++line) {
    EXPECT_EQ(GetCell(10, line - 1).ch, before.cells[line - 1][10].ch);
    EXPECT_EQ(GetCell(10, line - 1).attr, kShadowAttr);
  }
  // Bottom shadow: line 6, columns 4-11; column 3 untouched.
  EXPECT_EQ(GetCell(2, 5), before.cells[5][2]);
  // The bottom shadow is shifted one column right: it skips the box's first column and ends under
  // the right shadow.
  for (int col = 4; col <= 11; ++col) {
    EXPECT_EQ(GetCell(col - 1, 5).ch, before.cells[5][col - 1].ch);
    EXPECT_EQ(GetCell(col - 1, 5).attr, kShadowAttr);
  }
  EXPECT_EQ(GetCell(11, 5), before.cells[5][11]);
}

TEST_F(ScreenPrimitives, DrawBoxAtRightEdgeHasNoRightShadow) {
  Pattern();
  platform::ScreenState before = Screen();
  DrawBox(1, 4, 80, 16, 7, 0);
  EXPECT_EQ(GetCell(79, 4).ch, 0xBA);  // the frame itself, not shadowed
  EXPECT_EQ(GetCell(79, 4).attr, 0x07);
  EXPECT_EQ(GetCell(0, 16), before.cells[16][0]);
  // Column 81 does not exist, so the bottom shadow stops at 80 and the right one is left out.
  for (int col = 2; col <= 80; ++col) {
    EXPECT_EQ(GetCell(col - 1, 16).attr, kShadowAttr) << col;
    EXPECT_EQ(GetCell(col - 1, 16).ch, before.cells[16][col - 1].ch);
  }
}

TEST_F(ScreenPrimitives, DrawBoxBottomShadowOnlyAboveLine25) {
  Pattern();
  DrawBox(5, 20, 20, 25, 7, 0);
  EXPECT_EQ(GetCell(4, 24).ch, 0xC8);  // bottom frame on line 25, nothing below
  EXPECT_EQ(GetCell(20, 24).attr, kShadowAttr);

  // Drawn afresh to wipe the first box, whose shadow would otherwise be mistaken for the second
  // one's.
  Pattern();
  DrawBox(5, 20, 20, 24, 7, 0);
  for (int col = 6; col <= 21; ++col) EXPECT_EQ(GetCell(col - 1, 24).attr, kShadowAttr) << col;
  EXPECT_NE(GetCell(4, 24).attr, kShadowAttr);
}

TEST_F(ScreenPrimitives, TwoColumnBoxIsCornersOnly) {
  // Columns 10 and 11 leave an interior of width 0, so the fill must write nothing between the
  // sides.
  DrawBox(10, 10, 11, 12, 7, 0);
  EXPECT_EQ(Span(9, 9, 2), "\xC9\xBB");
  EXPECT_EQ(Span(10, 9, 2), "\xBA\xBA");
  EXPECT_EQ(Span(11, 9, 2), "\xC8\xBC");
}

TEST_F(ScreenPrimitives, DrawBoxKeepsCursorShape) {
  SetCursorShape(6, 8);
  DrawBox(2, 2, 20, 8, 7, 0);
  EXPECT_EQ(SaveCursorShape(), 0x0806);
}

TEST_F(ScreenPrimitives, ScrollRegionByOneLine) {
  Pattern();
  platform::ScreenState before = Screen();
  GotoXY(1, 1);
  // Rows 2 to 21 move up by one: row 2 gets row 3, row 20 gets row 21, and row 21 is blanked in
  // the given attribute.
  ScrollUp(4, 2, 74, 21, 0x07);
  EXPECT_EQ(GetCell(4, 2), before.cells[3][4]);
  EXPECT_EQ(GetCell(74, 20), before.cells[21][74]);
  EXPECT_EQ(GetCell(4, 21), (platform::ScreenCell{' ', 0x07}));
  EXPECT_EQ(GetCell(3, 2), before.cells[2][3]);    // left of the region
  EXPECT_EQ(GetCell(75, 2), before.cells[2][75]);  // right of the region
  // Undoes the move except at the ends: row 3 has its own text back, while the old row 2 was lost
  // and is now blank.
  ScrollDown(4, 2, 74, 21, 0x1F);
  EXPECT_EQ(GetCell(10, 2), (platform::ScreenCell{' ', 0x1F}));
  EXPECT_EQ(GetCell(10, 3), before.cells[3][10]);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

TEST_F(ScreenPrimitives, WriteCenterColumns) {
  struct Case {
    std::string text;
    int startCol;  // 1-based
  } cases[] = {{" No", 38}, {"abc", 38}, {"Thirteen char", 33}, {"ab", 39}, {"", 40}};
  // The start columns follow 40 - (length + 1) / 2 in whole numbers: 13 characters give 40 - 7 =
  // 33, and 2 give 39. An empty text still moves the cursor to column 40.
  for (const Case& c : cases) {
    platform::ResetScreen();
    SetColors(14, 1);
    GotoXY(5, 10);
    WriteCenter(c.text);
    EXPECT_EQ(WhereX(), c.startCol + static_cast<int>(c.text.size())) << c.text;
    EXPECT_EQ(WhereY(), 10);
    if (!c.text.empty()) {
      EXPECT_EQ(Span(9, c.startCol - 1, c.text.size()), c.text);
      EXPECT_EQ(GetCell(c.startCol - 1, 9).attr, 0x1E);
    }
  }
}

TEST_F(ScreenPrimitives, WriteCenterOfLongTextStaysAtCursorAndLnEndsLine) {
  GotoXY(3, 5);
  // By the same sum 79 characters would start at column 0, which is off the screen, so the text
  // begins at the cursor's column 3.
  WriteCenter(std::string(79, 'w'));
  EXPECT_EQ(GetCell(2, 4).ch, 'w');
  GotoXY(1, 8);
  WriteCenterLn("Yes");
  EXPECT_EQ(Span(7, 37, 3), "Yes");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 9);
}

TEST_F(ScreenPrimitives, FillDesktopShadesEveryCell) {
  GotoXY(7, 7);
  FillDesktop(15, 1);
  // Each cell holds the shade character 0xB0 with foreground 15 on background 1, the bottom right
  // one included, and the cursor does not move.
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) ASSERT_EQ(GetCell(col, row), (platform::ScreenCell{0xB0, 0x1F}));
  EXPECT_EQ(WhereX(), 7);
}

}  // namespace
