// Screen pictures: a terminal capture read back into the cells and colours
// the programs drew, ANSI files shown as the door shows them, cell dumps,
// and the PNG drawn from the cells.
#include "tools/screen_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using platform::ScreenCell;
using platform::ScreenState;

// Checks how an 80 by 25 cell screen is read, dumped and drawn. Capture turns terminal text into
// cells for the table-driven and whole-pane tests; when the reading is refused it records a
// failure with the reason but still returns the screen, so the caller's comparisons go on. The
// later tests call the function they check directly and look at cells, dump bytes or PNG bytes.
// Apart from the constant table the tests here share no data of their own, each one building its
// own screens.
ScreenState Capture(const std::string& text) {
  ScreenState screen;
  std::string error;
  EXPECT_TRUE(ReadTerminalCapture(text, screen, error)) << error;
  return screen;
}

// The cell is looked up as cells[row][col], both from 0. The attribute has the background in the
// high four bits and the foreground in the low four: white 15 on blue 1 is 0x1F. Terminal codes
// number red 1 and blue 4, PC colours the other way round, so 31;46 must give 0x34.
struct CaptureCase {
  const char* name;
  std::string capture;
  int col, row;
  ScreenCell cell;
};

// What tmux prints for the renderer's colours and CP437 glyphs.
const CaptureCase kCaptureCases[] = {
    {"plain text in the default colours", "ab", 1, 0, {'b', 0x07}},
    {"bright white on blue", "\033[0;97;44mX", 0, 0, {'X', 0x1F}},
    {"codes in separate sequences", "\033[33m\033[40mX", 0, 0, {'X', 0x06}},
    {"bright yellow", "\033[93mX", 0, 0, {'X', 0x0E}},
    {"red and blue swapped into PC order", "\033[31;46mX", 0, 0, {'X', 0x34}},
    {"bright background is the blink bit", "\033[30;105mX", 0, 0, {'X', 0xD0}},
    {"bold is the bright foreground", "\033[1;31mX", 0, 0, {'X', 0x0C}},
    {"bold taken back", "\033[1;31m\033[22mX", 0, 0, {'X', 0x04}},
    {"default colours", "\033[97;41m\033[39;49mX", 0, 0, {'X', 0x07}},
    {"reset", "\033[97;41m\033[mX", 0, 0, {'X', 0x07}},
    {"256-colour palette's first 16", "\033[38;5;12;48;5;3mX", 0, 0, {'X', 0x69}},
    {"256-colour index past 16 ignored", "\033[32m\033[38;5;200mX", 0, 0, {'X', 0x02}},
    {"other sequences dropped", "\033[2K\033[?25lX", 0, 0, {'X', 0x07}},
    {"colours carry to the next line", "\033[92mA\nB", 0, 1, {'B', 0x0A}},
    {"double line", "\xE2\x95\x90", 0, 0, {0xCD, 0x07}},
    {"light shade", "\xE2\x96\x91", 0, 0, {0xB0, 0x07}},
    {"accented letter", "Krak\xC3\xB3w", 4, 0, {0xA2, 0x07}},
    {"smiley of 01h", "\xE2\x98\xBA", 0, 0, {0x01, 0x07}},
    {"house of 7Fh", "\xE2\x8C\x82", 0, 0, {0x7F, 0x07}},
    {"a space is 20h, not the blank 00h", "x y", 1, 0, {' ', 0x07}},
    {"glyph outside CP437", "\xE2\x82\xAC", 0, 0, {'?', 0x07}},
    {"cut UTF-8 at the end", "\xE2\x95", 0, 0, {'?', 0x07}},
    {"a short line leaves blanks", "ab\ncd", 5, 0, {' ', 0x07}},
    {"missing rows stay blank", "ab\n", 0, 24, {' ', 0x07}},
};

TEST(ReadTerminalCaptureTest, CellsAndColors) {
  for (const CaptureCase& c : kCaptureCases) {
    ScreenCell got = Capture(c.capture).cells[c.row][c.col];
    EXPECT_EQ(got.ch, c.cell.ch) << c.name;
    EXPECT_EQ(got.attr, c.cell.attr) << c.name;
  }
}

TEST(ReadTerminalCaptureTest, WholePaneAndBeyondIt) {
  // 26 lines of 81 characters: row r is the letter 'A' + r, column 80 a '#'.
  std::string capture;
  // Every line is one column too wide and the capture one row too long. If the '#' wrapped, row 1
  // would start with it; if row 25 (the 'Z') scrolled the screen, cell 0,0 would be 'B'.
  for (int row = 0; row < 26; ++row) capture += std::string(80, static_cast<char>('A' + row)) + "#\n";
  ScreenState screen = Capture(capture);
  EXPECT_EQ(screen.cells[0][0].ch, 'A');
  EXPECT_EQ(screen.cells[0][79].ch, 'A');
  EXPECT_EQ(screen.cells[1][0].ch, 'B');  // the 81st column went nowhere
  EXPECT_EQ(screen.cells[24][79].ch, 'Y');
}

TEST(ReadTerminalCaptureTest, EmptyCaptureRefused) {
  ScreenState screen;
  std::string error;
  EXPECT_FALSE(ReadTerminalCapture("", screen, error));
  EXPECT_NE(error, "");
}

TEST(ShowAnsiFileTest, ColorsAndScrolling) {
  ScreenState screen;
  ShowAnsiFile("\033[1;33;44mHi\033[0m", screen);
  EXPECT_EQ(screen.cells[0][0].ch, 'H');
  EXPECT_EQ(screen.cells[0][1].attr, 0x1E);
  EXPECT_EQ(screen.cells[0][2].attr, 0x07);

  // 30 lines: the screen keeps the last 25 (the cursor's line, 25, empty).
  std::string lines;
  for (int n = 1; n <= 30; ++n) lines += "line " + std::to_string(n) + "\r\n";
  ShowAnsiFile(lines, screen);
  EXPECT_EQ(screen.cells[0][5].ch, '7');
  EXPECT_EQ(screen.cells[23][5].ch, '3');
  EXPECT_EQ(screen.cells[23][6].ch, '0');
}

TEST(ScreenCellsTest, DumpRoundTripAndWrongSize) {
  ScreenState screen;
  screen.cells[0][0] = {0xDB, 0x4E};
  screen.cells[24][79] = {'z', 0x9F};
  std::string dump = DumpScreenCells(screen);
  // A wrong size must stop the test here, because the substr from the end below throws on a dump
  // that is too short.
  ASSERT_EQ(dump.size(), kCellDumpBytes);
  EXPECT_EQ(dump.substr(0, 2), "\xDB\x4E");
  EXPECT_EQ(dump.substr(kCellDumpBytes - 2), "z\x9F");

  ScreenState back;
  std::string error;
  ASSERT_TRUE(ReadScreenCells(dump, back, error)) << error;
  EXPECT_EQ(back.cells[0][0], screen.cells[0][0]);
  EXPECT_EQ(back.cells[24][79], screen.cells[24][79]);
  // Dropping one byte of the 80 * 25 * 2 = 4000 leaves 3999, and the message has to name that
  // size.
  EXPECT_FALSE(ReadScreenCells(dump.substr(1), back, error));
  EXPECT_NE(error.find("3999"), std::string::npos) << error;
}

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  // The cast keeps bytes from 0x80 up from being sign-extended: 00 00 02 D0 is 2 * 256 + 208 =
  // 720.
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

TEST(DrawScreenPngTest, VgaSizedPngThatFollowsTheCells) {
  ScreenState screen;
  std::string error;
  std::string blank = DrawScreenPng(screen, error);
  ASSERT_FALSE(blank.empty()) << error;
  // The reads below reach byte 23: an 8-byte signature, the chunk length, the type at 12, the
  // width at 16 and the height at 20.
  ASSERT_GT(blank.size(), 24u);
  EXPECT_EQ(blank.substr(0, 8), "\x89PNG\r\n\x1A\n");
  EXPECT_EQ(blank.substr(12, 4), "IHDR");
  EXPECT_EQ(BigEndian32(blank, 16), 720u);  // 80 cells of 9 pixels
  EXPECT_EQ(BigEndian32(blank, 20), 400u);  // 25 rows of 16

  // The same cells must give the same bytes, or the inequalities below would prove nothing.
  EXPECT_EQ(DrawScreenPng(screen, error), blank);
  screen.cells[12][40] = {'A', 0x07};
  std::string letter = DrawScreenPng(screen, error);
  EXPECT_NE(letter, blank);
  // The letter stays and its colour alone changes, so the attribute has to reach the picture too.
  screen.cells[12][40] = {'A', 0x0C};
  EXPECT_NE(DrawScreenPng(screen, error), letter);
}

}  // namespace
