// The terminal renderer's core: the bytes that bring a terminal showing one
// frame of the screen model to the next.
//
// Colours: PC colour numbers are swapped into ANSI order (red and blue bits
// exchanged). The high-intensity foreground goes out as 90-97 and the blink
// bit as the bright background 100-107 (the "iCE colour" reading that BBS
// art expects). Both come out as the exact colour on xterm, tmux and the
// Linux console, without the bold font that SGR 1 gives on many terminals;
// a terminal without bright backgrounds (the Linux console) shows the
// normal background. Nothing is made to blink.
//
// Cursor: the terminal's cursor is taken to stand at the previous frame's
// cursor position at the start, and is left at the model's cursor at the
// end. After the last column of a line the position counts as unknown,
// since terminals differ on the pending wrap there.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/terminal/console.h"

namespace platform {

namespace {

struct RenderPen {
  std::string& out;
  int attr;  // the terminal's current colours as an attribute, -1 unknown
  bool posKnown;
  int col;
  int row;
};

int PcToAnsiColor(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

int ForegroundCode(int attr) { return ((attr & 0x08) ? 90 : 30) + PcToAnsiColor(attr & 7); }

int BackgroundCode(int attr) { return ((attr & 0x80) ? 100 : 40) + PcToAnsiColor((attr >> 4) & 7); }

// The UTF-8 glyph of a cell's character, its length known.
std::string_view Glyph(unsigned char ch) {
  static const std::array<std::string_view, 256> glyphs = [] {
    std::array<std::string_view, 256> table;
    for (int i = 0; i < 256; ++i) table[i] = Cp437ToUtf8(static_cast<unsigned char>(i));
    return table;
  }();
  return glyphs[ch];
}

// Decimal digits of a small positive number, without a temporary string:
// the renderer runs for every key, and a frame holds many numbers.
int Digits(int value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

void AppendNumber(std::string& out, int value) {
  char text[12];
  int at = sizeof text;
  do {
    text[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  out.append(text + at, sizeof text - static_cast<size_t>(at));
}

void SetColors(RenderPen& pen, int attr) {
  if (pen.attr == attr) return;
  std::string& out = pen.out;
  out += "\033[";
  if (pen.attr < 0) {
    // Unknown state: start from the terminal's defaults, so no bold or
    // underline left by someone else survives.
    out += "0;";
    AppendNumber(out, ForegroundCode(attr));
    out += ';';
    AppendNumber(out, BackgroundCode(attr));
  } else {
    bool foreground = (attr & 0x0F) != (pen.attr & 0x0F);
    bool background = (attr & 0xF0) != (pen.attr & 0xF0);
    if (foreground) AppendNumber(out, ForegroundCode(attr));
    if (foreground && background) out += ';';
    if (background) AppendNumber(out, BackgroundCode(attr));
  }
  out += 'm';
  pen.attr = attr;
}

// The ways to move the cursor, by their length in bytes; each is appended
// only once chosen.
size_t AbsoluteMoveLength(int col, int row) {
  size_t length = 3;  // ESC [ H
  if (row > 0 || col > 0) length += static_cast<size_t>(Digits(row + 1));
  if (col > 0) length += 1 + static_cast<size_t>(Digits(col + 1));
  return length;
}

void AppendAbsoluteMove(std::string& out, int col, int row) {
  out += "\033[";
  if (row > 0 || col > 0) AppendNumber(out, row + 1);
  if (col > 0) {
    out += ';';
    AppendNumber(out, col + 1);
  }
  out += 'H';
}

size_t RelativeMoveLength(int count) { return 3 + (count > 1 ? static_cast<size_t>(Digits(count)) : 0); }

void AppendRelativeMove(std::string& out, int count, char direction) {
  out += "\033[";
  if (count > 1) AppendNumber(out, count);
  out += direction;
}

// Rewriting the unchanged cells between the cursor and the target is
// shorter than a cursor sequence for small gaps, as long as they are in
// the current colours. Its length, or 0 when that does not apply.
size_t GapRewriteLength(const RenderPen& pen, const ScreenState& next, int col) {
  size_t length = 0;
  for (int c = pen.col; c < col; ++c) {
    const ScreenCell& cell = next.cells[pen.row][c];
    if (cell.attr != pen.attr) return 0;
    length += Glyph(cell.ch).size();
  }
  return length;
}

void AppendGapRewrite(const RenderPen& pen, const ScreenState& next, int col) {
  for (int c = pen.col; c < col; ++c) pen.out += Glyph(next.cells[pen.row][c].ch);
}

void MoveTo(RenderPen& pen, const ScreenState& next, int col, int row) {
  if (pen.posKnown && pen.col == col && pen.row == row) return;
  enum class Way { kAbsolute, kReturn, kRight, kGap, kLeft } way = Way::kAbsolute;
  size_t best = AbsoluteMoveLength(col, row);
  if (pen.posKnown && pen.row == row) {
    auto consider = [&](Way candidate, size_t length) {
      if (length > 0 && length < best) {
        best = length;
        way = candidate;
      }
    };
    if (col == 0) consider(Way::kReturn, 1);
    if (col > pen.col) {
      consider(Way::kRight, RelativeMoveLength(col - pen.col));
      consider(Way::kGap, GapRewriteLength(pen, next, col));
    } else {
      consider(Way::kLeft, RelativeMoveLength(pen.col - col));
    }
  }
  switch (way) {
    case Way::kAbsolute:
      AppendAbsoluteMove(pen.out, col, row);
      break;
    case Way::kReturn:
      pen.out += '\r';
      break;
    case Way::kRight:
      AppendRelativeMove(pen.out, col - pen.col, 'C');
      break;
    case Way::kGap:
      AppendGapRewrite(pen, next, col);
      break;
    case Way::kLeft:
      AppendRelativeMove(pen.out, pen.col - col, 'D');
      break;
  }
  pen.posKnown = true;
  pen.col = col;
  pen.row = row;
}

void DrawCell(RenderPen& pen, const ScreenState& next, int col, int row) {
  const ScreenCell& cell = next.cells[row][col];
  MoveTo(pen, next, col, row);
  SetColors(pen, cell.attr);
  pen.out += Glyph(cell.ch);
  if (col < kScreenCols - 1) {
    pen.col = col + 1;
  } else {
    pen.posKnown = false;
  }
}

bool ShapeHidden(const ScreenState& state) { return (state.shapeFirst & kCursorHiddenFlag) != 0; }

std::string RenderFrame(const ScreenState& prev, const ScreenState& next, bool full, int* terminalAttr) {
  std::string out;
  out.reserve(1024);
  RenderPen pen{out, -1, !full, prev.cursorCol, prev.cursorRow};
  if (!full && terminalAttr != nullptr) pen.attr = *terminalAttr;
  if (full) out += "\033[0m\033[2J";

  for (int row = 0; row < kScreenRows; ++row) {
    // Most rows of a frame after a key are as they were: one comparison each.
    if (!full && std::memcmp(prev.cells[row], next.cells[row], sizeof next.cells[row]) == 0) continue;
    for (int col = 0; col < kScreenCols; ++col)
      if (full || !(prev.cells[row][col] == next.cells[row][col])) DrawCell(pen, next, col, row);
  }

  MoveTo(pen, next, next.cursorCol, next.cursorRow);
  bool hidden = ShapeHidden(next);
  if (full || hidden != ShapeHidden(prev)) out += hidden ? "\033[?25l" : "\033[?25h";

  if (terminalAttr != nullptr) *terminalAttr = pen.attr;
  return out;
}

}  // namespace

std::string RenderScreenDiff(const ScreenState& prev, const ScreenState& next, bool full, int* terminalAttr) {
  int attrBefore = terminalAttr != nullptr ? *terminalAttr : -1;
  std::string out = RenderFrame(prev, next, full, terminalAttr);
  // When nearly everything changed, painting the whole screen is shorter.
  if (!full && out.size() > static_cast<size_t>(kScreenCols * kScreenRows)) {
    int attrFull = attrBefore;
    std::string repaint = RenderFrame(prev, next, true, &attrFull);
    if (repaint.size() < out.size()) {
      if (terminalAttr != nullptr) *terminalAttr = attrFull;
      return repaint;
    }
  }
  return out;
}

}  // namespace platform
