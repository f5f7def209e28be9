/*
 * Turns the kit's 1-based columns and lines into the platform's 0-based cells. Boxes, shadows and
 * the desktop go straight into cells with an attribute of their own, while WriteText and the
 * functions built on it write at the cursor in the current colours. The window stack lives in
 * CurrentKit(), so pop-ups share it and must restore in the reverse order of their saves. DrawBox
 * and RestoreWindow hide the cursor while they draw and then put its shape back.
 */
#include "screenkit/screen_primitives.h"

#include <algorithm>
#include <string>

#include "platform/terminal/console.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/kit_context.h"

namespace {

using platform::kScreenCols;
using platform::kScreenRows;

// Equal to one full screen row, which lets FillDesktop cover a row with a single FastWrite.
constexpr int kMaxFastWrite = 80;
constexpr uint8_t kHiddenScanLine = 255;
constexpr unsigned char kShade = 0xB0;

// A rectangle wholly off the screen comes out inverted, for example columns 85-90 become 85-80, so
// a first value above the last means empty.
void ClampRect(int& col1, int& line1, int& col2, int& line2) {
  col1 = std::max(col1, 1);
  line1 = std::max(line1, 1);
  col2 = std::min(col2, kScreenCols);
  line2 = std::min(line2, kScreenRows);
}

void WriteCell(int col1Based, int line1Based, uint8_t ch, uint8_t attr) {
  platform::SetCell(col1Based - 1, line1Based - 1, ch, attr);
}

// Gives the cell at a 1-based position the shadow attribute, keeping its
// character readable in dark grey.
void ShadowCell(int col, int line) {
  if (col < 1 || col > kScreenCols || line < 1 || line > kScreenRows) return;
  WriteCell(col, line, platform::GetCell(col - 1, line - 1).ch, kShadowAttr);
}

// A negative count gives an empty string; without the max it would convert to a huge size_t.
std::string Repeated(unsigned char ch, int count) {
  return std::string(std::max(count, 0), static_cast<char>(ch));
}

}  // namespace

// The background keeps three bits, so bit 7 stays clear: fore 15 on back 1 is 15 + 16 = 31.
uint8_t MakeAttr(int fore, int back) { return static_cast<uint8_t>((fore & 0x0F) + 16 * (back & 0x07)); }

// The start is one running cell number: column 78 of row 0 with five characters fills cells 78-82,
// the last three being columns 0-2 of row 1.
void FastWrite(int col, int row, uint8_t attr, std::string_view text) {
  platform::SetCellRun(row * kScreenCols + col, text.substr(0, std::min<size_t>(text.size(), kMaxFastWrite)),
                       attr);
}

void SetColors(int fore, int back) { platform::Screen().textAttr = MakeAttr(fore, back); }

uint16_t PackPos(int col, int line) { return static_cast<uint16_t>(((line & 0xFF) << 8) | (col & 0xFF)); }

uint16_t GetCursorPos() { return PackPos(WhereX(), WhereY()); }

void SetCursorPos(uint16_t packed) { GotoXY(packed & 0xFF, packed >> 8); }

void GotoXY(int col, int line) {
  if (col < 1 || col > kScreenCols || line < 1 || line > kScreenRows) return;
  platform::MoveCursor(col - 1, line - 1);
}

int WhereX() { return platform::Screen().cursorCol + 1; }
int WhereY() { return platform::Screen().cursorRow + 1; }

void WriteText(std::string_view text) { platform::TtyWrite(text); }

void WriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  platform::TtyWrite(line);
}

void SetCursorShape(uint8_t first, uint8_t last) { platform::SetCursorShapeRaw(first, last); }

uint16_t SaveCursorShape() {
  const platform::ScreenState& screen = platform::Screen();
  return static_cast<uint16_t>((screen.shapeLast << 8) | screen.shapeFirst);
}

void RestoreCursorShape(uint16_t packed) { SetCursorShape(packed & 0xFF, packed >> 8); }

void HideCursor() { SetCursorShape(kHiddenScanLine, kHiddenScanLine); }

uint8_t ReadCharAtCursor() {
  const platform::ScreenState& screen = platform::Screen();
  return platform::GetCell(screen.cursorCol, screen.cursorRow).ch;
}

void SaveWindow(int col1, int line1, int col2, int line2) {
  KitContext& kit = CurrentKit();
  if (kit.windowDepth == kWindowStackSize) {
    ++kit.ignoredSaves;
    return;
  }
  SavedWindow& entry = kit.windows[kit.windowDepth++];
  entry.cursorPos = GetCursorPos();
  ClampRect(col1, line1, col2, line2);
  entry.col1 = col1;
  entry.line1 = line1;
  entry.col2 = col2;
  entry.line2 = line2;
  const platform::ScreenState& screen = platform::Screen();
  // Cells are stored at their own screen position in entry.cells, so a restore can index them
  // without knowing where the rectangle began.
  for (int line = line1; line <= line2; ++line)
    if (col1 <= col2)
      std::copy_n(&screen.cells[line - 1][col1 - 1], col2 - col1 + 1, &entry.cells[line - 1][col1 - 1]);
}

void RestoreWindow(int col1, int line1, int col2, int line2) {
  KitContext& kit = CurrentKit();
  // Ignored saves are the innermost ones, so their restores arrive first and must use up this
  // count before a kept window is popped.
  if (kit.ignoredSaves > 0) {
    --kit.ignoredSaves;
    return;
  }
  if (kit.windowDepth == 0) return;
  const SavedWindow& entry = kit.windows[kit.windowDepth - 1];
  uint16_t shape = SaveCursorShape();
  HideCursor();
  ClampRect(col1, line1, col2, line2);
  // Only cells that the save copied are written back; a larger rectangle would otherwise show what
  // an earlier window left in the entry.
  col1 = std::max(col1, entry.col1);
  line1 = std::max(line1, entry.line1);
  col2 = std::min(col2, entry.col2);
  line2 = std::min(line2, entry.line2);
  for (int line = line1; line <= line2; ++line)
    platform::PutCells(col1 - 1, line - 1, &entry.cells[line - 1][col1 - 1], col2 - col1 + 1);
  SetCursorPos(entry.cursorPos);
  RestoreCursorShape(shape);
  --kit.windowDepth;
}

int WindowDepth() { return CurrentKit().windowDepth; }
int IgnoredWindowSaves() { return CurrentKit().ignoredSaves; }

void ResetWindowStack() {
  CurrentKit().windowDepth = 0;
  CurrentKit().ignoredSaves = 0;
}

void DrawBox(int col1, int line1, int col2, int line2, int fore, int back) {
  uint8_t attr = MakeAttr(fore, back);
  uint16_t shape = SaveCursorShape();
  HideCursor();
  // Columns between the two sides: a box from 10 to 20 has 9, and with both corners each row is 11
  // long.
  int inner = col2 - col1 - 1;
  bool rightShadow = col2 <= kScreenCols - 1;
  const std::string edge = Repeated(0xCD, inner);
  const std::string blank = Repeated(' ', inner);
  FastWrite(col1 - 1, line1 - 1, attr, "\xC9" + edge + "\xBB");
  std::string middle = "\xBA" + blank + "\xBA";
  for (int line = line1 + 1; line < line2; ++line) {
    FastWrite(col1 - 1, line - 1, attr, middle);
    if (rightShadow) ShadowCell(col2 + 1, line);
  }
  FastWrite(col1 - 1, line2 - 1, attr, "\xC8" + edge + "\xBC");
  if (rightShadow) ShadowCell(col2 + 1, line2);
  // The shadow is shifted by one cell: it starts one line below the top on the right and one
  // column in from the left at the bottom. The min ends it at column 80 when the box touches the
  // right edge.
  if (line2 <= kScreenRows - 1)
    for (int col = col1 + 1; col <= std::min(col2 + 1, kScreenCols); ++col) ShadowCell(col, line2 + 1);
  RestoreCursorShape(shape);
}

void ScrollUp(int left, int top, int right, int bottom, uint8_t attr) {
  platform::ScrollRegionUp(left, top, right, bottom, attr);
}

void ScrollDown(int left, int top, int right, int bottom, uint8_t attr) {
  platform::ScrollRegionDown(left, top, right, bottom, attr);
}

void WriteCenter(std::string_view text) {
  // Five characters start at 40 - 3 = 37. From 79 characters on the result is below 1, so the
  // cursor keeps its column and the text starts there.
  int col = 40 - static_cast<int>((text.size() + 1) / 2);
  if (col >= 1) GotoXY(col, WhereY());
  WriteText(text);
}

void WriteCenterLn(std::string_view text) {
  WriteCenter(text);
  WriteLn();
}

void FillDesktop(int fore, int back) {
  uint8_t attr = MakeAttr(fore, back);
  std::string row = Repeated(kShade, kScreenCols);
  for (int r = 0; r < kScreenRows; ++r) FastWrite(0, r, attr, row);
}
