// The PC text screen: one in-process model of an 80 x 25 colour text screen.
// Everything that the DOS programs did to video memory or through the BIOS
// video services is done to this model; the terminal renderer shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

// Attribute byte: foreground colour + 16 x background colour (PC numbers).
struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const ScreenCell&) const = default;
};

// Cursor shape as first and last scan line; a first scan line with bit 5 set
// (the BIOS rule, so 255/255 too) hides the cursor.
constexpr uint8_t kCursorHiddenFlag = 0x20;

struct ScreenState {
  ScreenCell cells[kScreenRows][kScreenCols];
  int cursorCol = 0;  // 0-based
  int cursorRow = 0;  // 0-based
  uint8_t shapeFirst = 6;
  uint8_t shapeLast = 7;
  uint8_t textAttr = 0x07;  // current colours for output at the cursor
};

// The one screen of this process.
ScreenState& Screen();

// Blank screen in light grey on black, cursor home, normal shape.
void ResetScreen();

// 0-based cell access; positions off the screen are ignored / read as blank.
void SetCell(int col, int row, uint8_t ch, uint8_t attr);
ScreenCell GetCell(int col, int row);
// The characters into consecutive cells from the 0-based index
// row * kScreenCols + col on (running on into the next rows), all in
// `attr`; cells off the screen are skipped.
void SetCellRun(int index, std::string_view chars, uint8_t attr);
// `count` cells into row `row` from column `col` on, as they are; the part
// off the screen is skipped.
void PutCells(int col, int row, const ScreenCell* cells, int count);

// Scroll the inclusive 0-based rectangle by one line; the freed line is
// blanks in the attribute. Coordinates are clamped to the screen.
void ScrollRegionUp(int left, int top, int right, int bottom, uint8_t attr);
void ScrollRegionDown(int left, int top, int right, int bottom, uint8_t attr);

// Clear the whole screen to blanks in the attribute (cursor not moved).
void ClearScreenCells(uint8_t attr);

// 0-based cursor moves; a position off the screen is ignored.
void MoveCursor(int col, int row);
void SetCursorShapeRaw(uint8_t first, uint8_t last);
bool CursorHidden();

// Test and diagnostic views: the CP437 characters of a 0-based row, and of
// the whole screen as 25 lines joined by '\n'.
std::string RowText(int row);
std::string ScreenText();

// Bumped on every change of the model, so the renderer can tell an
// unchanged screen without comparing it.
uint64_t ScreenGeneration();

}  // namespace platform
