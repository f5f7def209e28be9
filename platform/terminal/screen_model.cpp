/*
 * Holds the process's one text screen as plain global state and gives the operations that change
 * or read it. Writers first drop or clamp whatever lies off the screen, then change the cells or
 * cursor, and finish by bumping a shared generation counter. A call that is rejected whole returns
 * before the bump, so the counter stays put.
 */
#include "platform/terminal/screen_model.h"

#include <algorithm>

namespace platform {

namespace {
ScreenState g_screen;
uint64_t g_generation = 1;

bool OnScreen(int col, int row) { return col >= 0 && col < kScreenCols && row >= 0 && row < kScreenRows; }

void Touch() { ++g_generation; }
}  // namespace

// The reference is writable, and a change made through it does not bump the counter.
// PutTextAtCursor stores cells this way and relies on its MoveCursor call for the bump.
ScreenState& Screen() { return g_screen; }

uint64_t ScreenGeneration() { return g_generation; }

void ResetScreen() {
  g_screen = ScreenState{};
  Touch();
}

void SetCell(int col, int row, uint8_t ch, uint8_t attr) {
  if (!OnScreen(col, row)) return;
  ScreenCell& cell = g_screen.cells[row][col];
  cell.ch = ch;
  cell.attr = attr;
  Touch();
}

void SetCellRun(int index, std::string_view chars, uint8_t attr) {
  constexpr int kCells = kScreenCols * kScreenRows;
  int first = std::max(index, 0);
  // The sum is taken in 64 bits and capped before narrowing, so a long text cannot overflow int.
  // Index -2 with "abcd" gives first 0 and end 2: 'c' and 'd' land in cells 0 and 1.
  int end = static_cast<int>(
      std::min<int64_t>(static_cast<int64_t>(index) + static_cast<int64_t>(chars.size()), kCells));
  if (first >= end) return;
  ScreenCell* cells = &g_screen.cells[0][0];
  for (int at = first; at < end; ++at)
    cells[at] = ScreenCell{static_cast<uint8_t>(chars[static_cast<size_t>(at - index)]), attr};
  Touch();
}

void PutCells(int col, int row, const ScreenCell* cells, int count) {
  if (row < 0 || row >= kScreenRows) return;
  int first = std::max(col, 0);
  int end = std::min(col + count, kScreenCols);
  if (first >= end) return;
  std::copy(cells + (first - col), cells + (end - col), &g_screen.cells[row][first]);
  Touch();
}

ScreenCell GetCell(int col, int row) {
  if (!OnScreen(col, row)) return ScreenCell{};
  return g_screen.cells[row][col];
}

// Each edge is clamped by itself, so a rectangle wholly off the screen shrinks onto the border:
// columns 90 to 95 both become 79.
static void ClampRect(int& left, int& top, int& right, int& bottom) {
  left = std::clamp(left, 0, kScreenCols - 1);
  right = std::clamp(right, 0, kScreenCols - 1);
  top = std::clamp(top, 0, kScreenRows - 1);
  bottom = std::clamp(bottom, 0, kScreenRows - 1);
}

void ScrollRegionUp(int left, int top, int right, int bottom, uint8_t attr) {
  ClampRect(left, top, right, bottom);
  if (left > right || top > bottom) return;
  // Each row's part of the region as one copy: text scrolls a line at a
  // time, and a display file scrolls for every line it shows.
  const int width = right - left + 1;
  // Top to bottom, so each row is read before it is overwritten.
  for (int row = top; row < bottom; ++row)
    std::copy_n(&g_screen.cells[row + 1][left], width, &g_screen.cells[row][left]);
  std::fill_n(&g_screen.cells[bottom][left], width, ScreenCell{' ', attr});
  Touch();
}

void ScrollRegionDown(int left, int top, int right, int bottom, uint8_t attr) {
  ClampRect(left, top, right, bottom);
  if (left > right || top > bottom) return;
  const int width = right - left + 1;
  // Bottom first, or the top row would be copied all the way down.
  for (int row = bottom; row > top; --row)
    std::copy_n(&g_screen.cells[row - 1][left], width, &g_screen.cells[row][left]);
  std::fill_n(&g_screen.cells[top][left], width, ScreenCell{' ', attr});
  Touch();
}

void ClearScreenCells(uint8_t attr) {
  for (auto& row : g_screen.cells) std::fill(std::begin(row), std::end(row), ScreenCell{' ', attr});
  Touch();
}

void MoveCursor(int col, int row) {
  if (!OnScreen(col, row)) return;
  g_screen.cursorCol = col;
  g_screen.cursorRow = row;
  Touch();
}

void SetCursorShapeRaw(uint8_t first, uint8_t last) {
  g_screen.shapeFirst = first;
  g_screen.shapeLast = last;
  Touch();
}

bool CursorHidden() { return (g_screen.shapeFirst & kCursorHiddenFlag) != 0; }

std::string RowText(int row) {
  std::string text;
  if (row < 0 || row >= kScreenRows) return text;
  for (const ScreenCell& cell : g_screen.cells[row]) text += static_cast<char>(cell.ch);
  return text;
}

// No newline follows the last row: 25 * 80 + 24 = 2024 bytes.
std::string ScreenText() {
  std::string text;
  for (int row = 0; row < kScreenRows; ++row) {
    if (row) text += '\n';
    text += RowText(row);
  }
  return text;
}

}  // namespace platform
