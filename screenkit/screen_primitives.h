// The text screen as the utility and the door's local console use it:
// direct cell writes, the window stack for pop-ups, framed boxes with a
// shadow, cursor position and shape, one-line scrolls, centred text and the
// patterned desktop.
//
// Coordinates are 1-based columns (1-80) and lines (1-25), except FastWrite,
// ScrollUp and ScrollDown, which take 0-based columns (0-79) and rows (0-24).
// Attributes are foreground + 16 x background in PC colour numbers.
#pragma once

#include <cstdint>
#include <string_view>

// Attribute of dark grey on black: what a box shadow leaves below it.
constexpr uint8_t kShadowAttr = 8;

// Foreground 0-15 and background 0-7 as one attribute byte.
uint8_t MakeAttr(int fore, int back);

// Writes at most 80 characters into consecutive cells from row * 80 + col
// on, in the attribute; a text passing column 79 goes on at column 0 of the
// next row, cells past the last one are not written. Cursor, current
// colours and scrolling are untouched.
void FastWrite(int col, int row, uint8_t attr, std::string_view text);

// Current colours for text written at the cursor.
void SetColors(int fore, int back);

// Packed cursor position: low byte column, high byte line (1-based).
uint16_t GetCursorPos();
void SetCursorPos(uint16_t packed);
uint16_t PackPos(int col, int line);

// Moves the cursor to a 1-based column and line; off-screen is ignored.
void GotoXY(int col, int line);
// 1-based column and line of the cursor.
int WhereX();
int WhereY();

// Writes text at the cursor in the current colours (console output: wraps
// at column 80 and scrolls at the bottom); WriteLn ends the line after it.
void WriteText(std::string_view text);
void WriteLn(std::string_view text = {});

// Cursor shape by first and last scan line; 255, 255 hides the cursor.
// Packed shapes: low byte first scan line, high byte last.
void SetCursorShape(uint8_t first, uint8_t last);
uint16_t SaveCursorShape();
void RestoreCursorShape(uint16_t packed);
void HideCursor();

// The character in the cell under the cursor.
uint8_t ReadCharAtCursor();

// The window stack. SaveWindow pushes the inclusive rectangle's cells and
// the cursor position; RestoreWindow (given the same rectangle) writes them
// back, puts the cursor where it was at the save, and pops. The screen and
// the cursor's shape are left as they were by a save.
//
// At most six windows are kept. A save while six are kept is ignored but
// counted, and the restore that matches it is ignored too, so every later
// restore still meets its own save. A restore with nothing saved does
// nothing.
void SaveWindow(int col1, int line1, int col2, int line2);
void RestoreWindow(int col1, int line1, int col2, int line2);
// Windows kept now (0-6), and saves ignored above them.
int WindowDepth();
int IgnoredWindowSaves();
// Empties the stack (program start, and tests).
void ResetWindowStack();

// Double-line frame filled with blanks in the colours, with a shadow on the
// right (when col2 <= 79) and below (when line2 <= 24): the shadow cells
// keep their characters and take attribute 8. The cursor's position after
// it is not defined.
void DrawBox(int col1, int line1, int col2, int line2, int fore, int back);

// One-line scrolls of the inclusive 0-based region; the freed line is blank
// in the attribute. The cursor does not move.
void ScrollUp(int left, int top, int right, int bottom, uint8_t attr);
void ScrollDown(int left, int top, int right, int bottom, uint8_t attr);

// Text centred on the cursor's line in the current colours (starting at
// column 40 - length/2, halves up); WriteCenterLn then ends the line.
void WriteCenter(std::string_view text);
void WriteCenterLn(std::string_view text);

// Every cell of the screen a light shade in the colours.
void FillDesktop(int fore, int back);
