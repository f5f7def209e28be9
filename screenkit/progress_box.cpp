/*
 * Shows the progress of a long job in a pop-up. ProgressOpen saves the covered cells on the window
 * stack and draws the frame, DrawProgressBar overwrites the number and the bar, and ProgressClose
 * puts the cells back. Pass the same top line to all three, and pair each open with a close.
 */
#include "screenkit/progress_box.h"

#include <algorithm>
#include <string>

#include "screenkit/screen_primitives.h"

namespace {

constexpr int kBoxFore = 15, kBoxBack = 4;  // white on red
constexpr int kBarCells = 69;
constexpr unsigned char kFull = 0xDB, kEmpty = 0xB0;

std::string RightAligned(int value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

void ProgressOpen(int topLine, std::string_view title) {
  SaveWindow(1, topLine, 80, topLine + 4);
  DrawBox(2, topLine, 79, topLine + 3, kBoxFore, kBoxBack);
  SetColors(kBoxFore, kBoxBack);
  GotoXY(1, topLine + 1);
  WriteCenter(title);
  GotoXY(4, topLine + 2);
  // Puts the percent sign in column 4, the number in 5 to 7 and the bar in 9 to 77;
  // DrawProgressBar starts at column 5 and so keeps the sign.
  WriteText("%  0 " + std::string(kBarCells, static_cast<char>(kEmpty)));
}

void DrawProgressBar(int topLine, int32_t done, int32_t total) {
  // Whole-number arithmetic gives the exact floor of 100 x done / total and
  // the exact comparison i / 69 <= done / total.
  int64_t whole = std::max<int64_t>(total, 0);
  int64_t part = std::clamp<int64_t>(done, 0, whole);
  // Avoids dividing by zero: 1 of 1 gives 100 percent and a full bar.
  if (whole == 0) whole = part = 1;
  SetColors(kBoxFore, kBoxBack);
  GotoXY(5, topLine + 2);
  std::string line = RightAligned(static_cast<int>(100 * part / whole), 3) + " ";
  // For 1 of 2, cell 34 is full (68 <= 69) and cell 35 is empty (70 > 69).
  for (int i = 1; i <= kBarCells; ++i)
    line += static_cast<char>(i * whole <= part * kBarCells ? kFull : kEmpty);
  WriteText(line);
}

void ProgressClose(int topLine) { RestoreWindow(1, topLine, 80, topLine + 4); }
