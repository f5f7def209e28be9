// The runtime's console output at the cursor: no escapes, DOS controls,
// immediate wrap, whole-screen scroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/console.h"
#include "platform/terminal/tty_output.h"

namespace platform {
namespace {

using namespace std::string_literals;

// Runs byte strings through TtyWrite and checks the cells and the cursor they leave behind. The
// tests work on one shared screen, reached through Screen, GetCell and SetCell, so each begins
// with ResetScreen and then sets up its own starting point. Bells do not show in the cells; they
// are counted apart and collected with TakePendingBells.
struct CellExpect {
  int col;
  int row;
  uint8_t ch;
  uint8_t attr;
};

// The listed cells are the only ones compared; with an empty list a case checks just the cursor.
struct TtyCase {
  const char* name;
  int startCol;
  int startRow;
  uint8_t textAttr;
  std::string bytes;
  int cursorCol;
  int cursorRow;
  std::vector<CellExpect> cells;
};

TEST(TtyWriteTest, CasesGiveTheirCellsAndCursor) {
  // Tab stops are 8 columns apart: 3 goes to 8, and 8 to 16. From 75 the next stop would be 80,
  // past the last column, so the cursor lands at the start of the next line. The NUL case needs
  // the s suffix, as a plain literal would end before its first byte.
  const std::vector<TtyCase> cases = {
      {"text in the current colours", 0, 0, 0x1E, "Hi", 2, 0, {{0, 0, 'H', 0x1E}, {1, 0, 'i', 0x1E}}},
      {"CR LF starts the next line", 5, 3, 0x07, "A\r\nB", 1, 4, {{5, 3, 'A', 0x07}, {0, 4, 'B', 0x07}}},
      {"LF alone keeps the column", 5, 3, 0x07, "\nB", 6, 4, {{5, 4, 'B', 0x07}}},
      {"BS does not erase", 2, 0, 0x07, "\bX", 2, 0, {{1, 0, 'X', 0x07}}},
      {"BS at column 1 stays", 0, 2, 0x07, "\b", 0, 2, {}},
      {"TAB to the next stop", 3, 0, 0x07, "\t", 8, 0, {}},
      {"TAB on a stop moves a whole stop", 8, 0, 0x07, "\t", 16, 0, {}},
      {"TAB near the end wraps", 75, 1, 0x07, "\t", 0, 2, {{79, 1, ' ', 0x07}}},
      {"ESC is a glyph, not a sequence",
       0,
       0,
       0x07,
       "\033[2J",
       4,
       0,
       {{0, 0, 0x1B, 0x07}, {1, 0, '[', 0x07}}},
      {"NUL is a character", 0, 0, 0x07, "\0"s, 1, 0, {{0, 0, 0x00, 0x07}}},
      {"BEL writes nothing", 4, 4, 0x07, "\a", 4, 4, {{4, 4, ' ', 0x07}}},
      {"column 80 wraps at once", 79, 0, 0x07, "Z", 0, 1, {{79, 0, 'Z', 0x07}}},
      {"the last cell scrolls, new line in the colours",
       79,
       24,
       0x1F,
       "Z",
       0,
       24,
       {{79, 23, 'Z', 0x1F}, {0, 24, ' ', 0x1F}, {79, 24, ' ', 0x1F}}},
      {"LF on the bottom line scrolls", 3, 24, 0x07, "\n", 3, 24, {}},
  };
  for (const TtyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScreen();
    // The cursor and colours are set after the reset, so that it cannot undo them.
    MoveCursor(c.startCol, c.startRow);
    Screen().textAttr = c.textAttr;
    TtyWrite(c.bytes);
    EXPECT_EQ(Screen().cursorCol, c.cursorCol);
    EXPECT_EQ(Screen().cursorRow, c.cursorRow);
    for (const CellExpect& cell : c.cells) {
      SCOPED_TRACE("cell " + std::to_string(cell.col) + "," + std::to_string(cell.row));
      EXPECT_EQ(GetCell(cell.col, cell.row).ch, cell.ch);
      EXPECT_EQ(GetCell(cell.col, cell.row).attr, cell.attr);
    }
  }
}

TEST(TtyWriteTest, ScrollMovesEveryLineUp) {
  ResetScreen();
  // The 25 rows are marked A to Y, so after one scroll row 0 holds B, row 23 holds Y and row 24 is
  // blank.
  for (int row = 0; row < kScreenRows; ++row) SetCell(0, row, static_cast<uint8_t>('A' + row), 0x07);
  MoveCursor(0, kScreenRows - 1);
  TtyWrite("\n");
  EXPECT_EQ(GetCell(0, 0).ch, 'B');
  EXPECT_EQ(GetCell(0, 23).ch, 'Y');
  EXPECT_EQ(GetCell(0, 24).ch, ' ');
}

TEST(TtyWriteTest, BellsAreCountedForTheTerminal) {
  ResetScreen();
  // Drops bells left over from earlier tests, which would otherwise be added to the two counted
  // here.
  TakePendingBells();
  TtyWrite("\a\a");
  EXPECT_EQ(TakePendingBells(), 2);
  // Taking the count also clears it, so a bell is not reported twice.
  EXPECT_EQ(TakePendingBells(), 0);
}

}  // namespace
}  // namespace platform
