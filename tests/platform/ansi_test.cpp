// The local console's ANSI.SYS interpreter: bytes in, screen model out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform_reset.h"
#include "platform/terminal/console.h"

namespace platform {
namespace {

using namespace std::string_literals;

// Each test feeds byte strings to AnsiWrite and reads back the cursor, the attribute in force and
// the screen cells. One test walks the table in Cases() against fixed expectations; two others
// deliver the same bytes in different pieces and compare the outcomes, and the rest check the
// colour mapping and the cursor's bounds. Parser and screen are state shared by all calls, so the
// fixture resets them around each test and the loops that need a blank start reset again. Expected
// positions count from 0, while the sequences count from 1: "\033[10;20H" must give column 19, row
// 9.
struct CellExpect {
  int col;
  int row;
  uint8_t ch;
  // PC text attribute: foreground in the low three bits, bold in bit 3, background in bits 4 to 6,
  // blink in bit 7. "\033[5;44;33m" gives 0x80 | 0x10 | 0x06 = 0x96.
  uint8_t attr;
};

struct AnsiCase {
  const char* name;
  // The parser is not reset between the chunks of one case, so a sequence begun in one may end in
  // the next.
  std::vector<std::string> writes;  // separate AnsiWrite calls
  // The cell the next character would take. Wrapping happens at once, so after 80 characters on
  // the top row this is column 0 of row 1, not column 80.
  int cursorCol;
  int cursorRow;
  // The attribute left in force after the last chunk; cells written earlier may hold another one.
  uint8_t textAttr;
  // Only the cells listed are compared. An empty list leaves the case to check the cursor and the
  // attribute alone.
  std::vector<CellExpect> cells;
};

class AnsiTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPlatform(); }
  void TearDown() override { ResetPlatform(); }
};

const std::vector<AnsiCase>& Cases() {
  // Worked numbers for two cases: a TAB from column 76 (index 75) blanks cells 75 to 79 and so
  // wraps to row 1. In the endless sequence, ESC, [ and 254 digits are swallowed, 256 bytes in
  // all; the other 46 of the 300 digits print in cells 0 to 45 and X lands in 46.
  static const std::vector<AnsiCase> cases = {
      // Text and the DOS control characters.
      {"plain text", {"AB"}, 2, 0, 0x07, {{0, 0, 'A', 0x07}, {1, 0, 'B', 0x07}}},
      {"LF keeps the column", {"AB\nC"}, 3, 1, 0x07, {{2, 1, 'C', 0x07}}},
      {"CR returns", {"AB\rC"}, 1, 0, 0x07, {{0, 0, 'C', 0x07}, {1, 0, 'B', 0x07}}},
      {"BS moves back without erasing", {"AB\b"}, 1, 0, 0x07, {{1, 0, 'B', 0x07}}},
      {"BS stops at column 1", {"\b\bA"}, 1, 0, 0x07, {{0, 0, 'A', 0x07}}},
      {"TAB writes blanks to the next stop",
       {"\033[44mA\tB"},
       9,
       0,
       0x17,
       {{1, 0, ' ', 0x17}, {7, 0, ' ', 0x17}, {8, 0, 'B', 0x17}}},
      {"TAB from column 76 wraps", {"\033[1;76H\t"}, 0, 1, 0x07, {{79, 0, ' ', 0x07}}},
      {"BEL changes no cell", {"\a"}, 0, 0, 0x07, {{0, 0, ' ', 0x07}}},
      {"80h-FFh are characters",
       {"\xC9\xCD\xBB\x9B"},
       4,
       0,
       0x07,
       {{0, 0, 0xC9, 0x07}, {1, 0, 0xCD, 0x07}, {2, 0, 0xBB, 0x07}, {3, 0, 0x9B, 0x07}}},
      {"low controls are glyphs",
       {"\x01\x1A\x7F"s + '\0'},
       4,
       0,
       0x07,
       {{0, 0, 0x01, 0x07}, {1, 0, 0x1A, 0x07}, {2, 0, 0x7F, 0x07}, {3, 0, 0x00, 0x07}}},
      // Wrap and scroll at once.
      {"column 80 wraps at once",
       {std::string(80, 'x')},
       0,
       1,
       0x07,
       {{79, 0, 'x', 0x07}, {0, 1, ' ', 0x07}}},
      {"the last cell scrolls the screen",
       {"top\033[25;1H" + std::string(80, 'z')},
       0,
       24,
       0x07,
       {{0, 23, 'z', 0x07}, {79, 23, 'z', 0x07}, {0, 24, ' ', 0x07}, {0, 0, ' ', 0x07}}},
      {"LF on the bottom line scrolls",
       {"\033[25;1HZ\n"},
       1,
       24,
       0x07,
       {{0, 23, 'Z', 0x07}, {0, 24, ' ', 0x07}}},
      {"scrolled-in line takes the current colours",
       {"\033[25;1H\033[44m\n"},
       0,
       24,
       0x17,
       {{0, 24, ' ', 0x17}, {79, 24, ' ', 0x17}, {0, 23, ' ', 0x07}}},
      {"wrap off holds the last column",
       {"\033[=7l" + std::string(85, 'y')},
       79,
       0,
       0x07,
       {{79, 0, 'y', 0x07}, {0, 1, ' ', 0x07}}},
      {"wrap back on", {"\033[=7l\033[?7h" + std::string(81, 'y')}, 1, 1, 0x07, {{0, 1, 'y', 0x07}}},
      // SGR: AND/OR masks on the attribute byte.
      {"bold red", {"\033[1;31mX"}, 1, 0, 0x0C, {{0, 0, 'X', 0x0C}}},
      {"bold survives a colour", {"\033[1m\033[32m"}, 0, 0, 0x0A, {}},
      {"0 gives light grey on black", {"\033[1;5;33;44m\033[0m"}, 0, 0, 0x07, {}},
      {"empty SGR is 0", {"\033[31m\033[m"}, 0, 0, 0x07, {}},
      {"empty parameter is 0", {"\033[1;31;m"}, 0, 0, 0x07, {}},
      {"background", {"\033[44m"}, 0, 0, 0x17, {}},
      {"colour keeps the background", {"\033[44m\033[33m"}, 0, 0, 0x16, {}},
      {"blink sets bit 7", {"\033[5;44;33m"}, 0, 0, 0x96, {}},
      {"background keeps blink and bold", {"\033[1;5m\033[42m"}, 0, 0, 0xAF, {}},
      {"reverse is black on light grey", {"\033[34;41m\033[7m"}, 0, 0, 0x70, {}},
      {"reverse keeps bold", {"\033[1m\033[7m"}, 0, 0, 0x78, {}},
      {"concealed is black on black", {"\033[33;44m\033[8m"}, 0, 0, 0x00, {}},
      {"underline is blue on colour", {"\033[4m"}, 0, 0, 0x01, {}},
      {"unknown SGR parameters change nothing", {"\033[2;3;22;39;49;90;104m"}, 0, 0, 0x07, {}},
      // Cursor positioning, clamped.
      {"H row then column", {"\033[10;20H"}, 19, 9, 0x07, {}},
      {"f as H", {"\033[10;20f"}, 19, 9, 0x07, {}},
      {"H alone homes", {"\033[5;5H\033[H"}, 0, 0, 0x07, {}},
      {"H with zeros homes", {"\033[5;5H\033[0;0H"}, 0, 0, 0x07, {}},
      {"H with the row only", {"\033[5H"}, 0, 4, 0x07, {}},
      {"H with the column only", {"\033[;5H"}, 4, 0, 0x07, {}},
      {"H clamps to the screen", {"\033[99;255H"}, 79, 24, 0x07, {}},
      {"A up", {"\033[10;10H\033[2A"}, 9, 7, 0x07, {}},
      {"A clamps at the top", {"\033[10;10H\033[99A"}, 9, 0, 0x07, {}},
      {"B clamps at the bottom, no scroll", {"X\033[99B"}, 1, 24, 0x07, {{0, 0, 'X', 0x07}}},
      {"C without a count is 1", {"\033[C"}, 1, 0, 0x07, {}},
      {"C with 0 is 1", {"\033[0C"}, 1, 0, 0x07, {}},
      {"C clamps at column 80", {"\033[255C"}, 79, 0, 0x07, {}},
      {"255D goes to column 1", {"\033[10;10H\033[255D"}, 0, 9, 0x07, {}},
      {"huge counts saturate", {"\033[99999999999999999999999C"}, 79, 0, 0x07, {}},
      {"save and restore", {"\033[5;7H\033[s\033[H\033[u"}, 6, 4, 0x07, {}},
      // Erasing.
      {"2J clears in the current colours and homes",
       {"ABC\033[3;3H\033[44m\033[2J"},
       0,
       0,
       0x17,
       {{0, 0, ' ', 0x17}, {79, 24, ' ', 0x17}}},
      {"K clears from the cursor",
       {"ABCDEF\033[1;3H\033[41m\033[K"},
       2,
       0,
       0x47,
       {{1, 0, 'B', 0x07}, {2, 0, ' ', 0x47}, {5, 0, ' ', 0x47}, {79, 0, ' ', 0x47}}},
      {"1K and 0J are not ANSI.SYS",
       {"ABC\033[1;2H\033[1K\033[J\033[1J"},
       1,
       0,
       0x07,
       {{0, 0, 'A', 0x07}, {2, 0, 'C', 0x07}}},
      // Split writes and noise.
      {"sequence split between writes", {"\033", "[", "1;3", "1mX"}, 1, 0, 0x0C, {{0, 0, 'X', 0x0C}}},
      {"a control aborts a sequence and acts", {"\033[1;31\nX"}, 1, 1, 0x07, {{0, 1, 'X', 0x07}}},
      {"a high byte aborts a sequence and prints",
       {"\033[3\xB2X"},
       2,
       0,
       0x07,
       {{0, 0, 0xB2, 0x07}, {1, 0, 'X', 0x07}}},
      {"ESC before another byte is dropped", {"\033AB"}, 2, 0, 0x07, {{0, 0, 'A', 0x07}, {1, 0, 'B', 0x07}}},
      {"ESC ESC [ still starts a sequence", {"\033\033[31mX"}, 1, 0, 0x04, {{0, 0, 'X', 0x04}}},
      {"unknown final is swallowed", {"\033[5zX"}, 1, 0, 0x07, {{0, 0, 'X', 0x07}}},
      {"private xterm sequences are ignored", {"\033[?25l\033[?1049hX"}, 1, 0, 0x07, {{0, 0, 'X', 0x07}}},
      {"key reassignment is swallowed", {"\033[0;68;\"DEL *.*\";13pX"}, 1, 0, 0x07, {{0, 0, 'X', 0x07}}},
      {"parameters past the buffer are dropped",
       {"\033[" + std::string(80, ';') + "31mX"},
       1,
       0,
       0x04,
       {{0, 0, 'X', 0x04}}},
      {"an endless sequence ends as text",
       {"\033[" + std::string(300, '1') + "X"},
       47,
       0,
       0x07,
       {{0, 0, '1', 0x07}, {45, 0, '1', 0x07}, {46, 0, 'X', 0x07}}},
  };
  return cases;
}

TEST_F(AnsiTest, CasesGiveTheirCellsCursorAndColors) {
  for (const AnsiCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A case may leave colours, wrap off or a filled screen behind. Expectations assume a blank
    // screen in 0x07 with the cursor at home, whatever ran before.
    ResetScreen();
    ResetAnsiParser();
    // Chunks must stay separate calls; joined, the split-sequence case would test nothing.
    for (const std::string& chunk : c.writes) AnsiWrite(chunk);
    // EXPECT, not ASSERT, so one wrong case does not hide the results of those after it.
    EXPECT_EQ(Screen().cursorCol, c.cursorCol);
    EXPECT_EQ(Screen().cursorRow, c.cursorRow);
    EXPECT_EQ(Screen().textAttr, c.textAttr);
    for (const CellExpect& cell : c.cells) {
      SCOPED_TRACE("cell " + std::to_string(cell.col) + "," + std::to_string(cell.row));
      // GetCell takes the column first, whereas Screen().cells is indexed by row first.
      EXPECT_EQ(GetCell(cell.col, cell.row).ch, cell.ch);
      EXPECT_EQ(GetCell(cell.col, cell.row).attr, cell.attr);
    }
  }
}

TEST_F(AnsiTest, ColorNumbersSwapToPcOrder) {
  // ANSI numbers hold red in bit 0 and blue in bit 2, PC attributes the reverse. Red 1 becomes 4
  // and yellow 3 becomes 6, while 0, 2, 5 and 7 read the same both ways.
  const uint8_t pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int ansi = 0; ansi < 8; ++ansi) {
    // The leading 0 clears the attribute, so no round depends on the one before. For ansi 3 the
    // string is "\033[0;33;43m" and the result 0x66.
    AnsiWrite("\033[0;" + std::to_string(30 + ansi) + ";" + std::to_string(40 + ansi) + "m");
    EXPECT_EQ(Screen().textAttr, pc[ansi] | (pc[ansi] << 4)) << "colour " << ansi;
  }
}

TEST_F(AnsiTest, EveryByteSplitGivesTheSameScreen) {
  // Art files arrive in blocks of any size; the result must not depend on
  // where a block ends.
  const std::string art =
      "\033[2J\033[1;44;33m\xC9\xCD\xBB\033[0m\r\n\033[5;10HHi\033[s\033[3A\033[u!\033[K\033[255D\033[7mX";
  AnsiWrite(art);
  const std::string whole = ScreenText();
  // A copy, not a reference: the resets and writes below change the live screen.
  const ScreenState expected = Screen();
  // Cuts run from 1 to size - 1, so neither part is empty. The first cut leaves a lone ESC waiting
  // for its "[".
  for (size_t cut = 1; cut < art.size(); ++cut) {
    ResetScreen();
    ResetAnsiParser();
    AnsiWrite(art.substr(0, cut));
    AnsiWrite(art.substr(cut));
    ASSERT_EQ(ScreenText(), whole) << "cut at " << cut;
    ASSERT_EQ(Screen().textAttr, expected.textAttr) << "cut at " << cut;
    ASSERT_EQ(Screen().cursorCol, expected.cursorCol) << "cut at " << cut;
    ASSERT_EQ(Screen().cursorRow, expected.cursorRow) << "cut at " << cut;
  }
}

TEST_F(AnsiTest, TextRunsGiveTheSameScreenAsSingleBytes) {
  // Runs of text are written to the screen in one piece; they must wrap,
  // scroll and stop on the last column exactly as characters one by one.
  const std::string line = "\xB3 the quick brown fox jumps over the lazy dog \xB3";
  // The line is 47 characters long. In the first text 141 of them start at index 69 of row 23: 11
  // finish that row, 80 fill the bottom row and scroll it, and 50 follow. The others cover three
  // full-row scrolls with control glyphs, wrap switched off and on again, and TAB, BS and BEL
  // between runs.
  const std::string texts[] = {
      "\033[24;70H\033[1;33m" + line + line + line + "\r\n" + line,
      "\033[25;1H" + std::string(240, 'w') + "\x01\x1A" + line,
      "\033[=7l\033[3;60H" + line + line + "\r" + line + "\033[?7h" + line,
      "\033[5;75H" + line + "\t" + line + "\b\bXY\a" + line,
  };
  for (const std::string& text : texts) {
    ResetPlatform();
    // One byte per call means no run can form, which makes this pass the reference for the
    // whole-string write below.
    for (char c : text) AnsiWrite(std::string_view(&c, 1));
    const std::string bytewise = ScreenText();
    const ScreenState expected = Screen();
    ResetPlatform();
    AnsiWrite(text);
    EXPECT_EQ(ScreenText(), bytewise) << text;
    for (int row = 0; row < kScreenRows; ++row)
      for (int col = 0; col < kScreenCols; ++col)
        ASSERT_EQ(Screen().cells[row][col], expected.cells[row][col]) << text << " at " << col << "," << row;
    EXPECT_EQ(Screen().cursorCol, expected.cursorCol) << text;
    EXPECT_EQ(Screen().cursorRow, expected.cursorRow) << text;
  }
}

TEST_F(AnsiTest, RandomNoiseNeverLeavesTheScreen) {
  // A fixed seed keeps the noise identical on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed] {
    // Unsigned arithmetic wraps modulo 2^32, which this generator relies on; a signed type would
    // overflow.
    seed = seed * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the lowest bits of such a generator repeat after very short
    // periods.
    return static_cast<char>(seed >> 16);
  };
  // Nothing is reset between blocks: wrap mode, colours and an unfinished sequence carry over into
  // the next one.
  for (int block = 0; block < 200; ++block) {
    std::string noise = "\033[";
    // Indexes 0, 7, 14 and so on get an ESC, 72 in each block, so sequences are started and cut
    // short far more often than random bytes alone would do.
    for (int i = 0; i < 500; ++i) noise += (i % 7 == 0) ? '\033' : next();
    AnsiWrite(noise);
    // The bounds are tested once per block, after its last byte, and the first violation ends the
    // test.
    ASSERT_GE(Screen().cursorCol, 0);
    ASSERT_LT(Screen().cursorCol, kScreenCols);
    ASSERT_GE(Screen().cursorRow, 0);
    ASSERT_LT(Screen().cursorRow, kScreenRows);
  }
}

}  // namespace
}  // namespace platform
