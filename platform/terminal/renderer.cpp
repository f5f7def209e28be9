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

// The bytes of one frame are put down at `at` in a buffer with room for the
// largest frame, without a check or a call per byte: the renderer runs for
// every key.
struct RenderPen {
  char* at;
  int attr;  // the terminal's current colours as an attribute, -1 unknown
  bool posKnown;
  int col;
  int row;
};

// A cell costs at most a cursor move (8 bytes: ESC [ 25 ; 80 H, or a gap
// rewrite shorter than that), a colour change (11: ESC [ 0 ; 97 ; 107 m)
// and a glyph (3); a frame also clears the screen first and ends with a
// move and the cursor's visibility.
constexpr size_t kMaxCellBytes = 8 + 11 + 3;
constexpr size_t kMaxFrameBytes = kScreenRows * kScreenCols * kMaxCellBytes + 64;

int PcToAnsiColor(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

int ForegroundCode(int attr) { return ((attr & 0x08) ? 90 : 30) + PcToAnsiColor(attr & 7); }

int BackgroundCode(int attr) { return ((attr & 0x80) ? 100 : 40) + PcToAnsiColor((attr >> 4) & 7); }

// The UTF-8 glyph of each CP437 character: its (at most three) bytes and
// their number, copied as four bytes at once.
struct GlyphBytes {
  char bytes[3];
  uint8_t size;
};

const std::array<GlyphBytes, 256> kGlyphs = [] {
  std::array<GlyphBytes, 256> table{};
  for (int i = 0; i < 256; ++i) {
    const char* utf8 = Cp437ToUtf8(static_cast<unsigned char>(i));
    size_t size = std::strlen(utf8);
    std::memcpy(table[i].bytes, utf8, size);
    table[i].size = static_cast<uint8_t>(size);
  }
  return table;
}();

size_t GlyphSize(unsigned char ch) { return kGlyphs[ch].size; }

void PutGlyph(RenderPen& pen, unsigned char ch) {
  const GlyphBytes& glyph = kGlyphs[ch];
  std::memcpy(pen.at, glyph.bytes, sizeof glyph.bytes);
  pen.at += glyph.size;
}

void Put(RenderPen& pen, std::string_view text) {
  std::memcpy(pen.at, text.data(), text.size());
  pen.at += text.size();
}

void Put(RenderPen& pen, char ch) { *pen.at++ = ch; }

// Decimal digits of a small positive number.
int Digits(int value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

void PutNumber(RenderPen& pen, int value) {
  char text[12];
  int at = sizeof text;
  do {
    text[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  Put(pen, std::string_view(text + at, sizeof text - static_cast<size_t>(at)));
}

void SetColorsSlow(RenderPen& pen, int attr) {
  Put(pen, "\033[");
  if (pen.attr < 0) {
    // Unknown state: start from the terminal's defaults, so no bold or
    // underline left by someone else survives.
    Put(pen, "0;");
    PutNumber(pen, ForegroundCode(attr));
    Put(pen, ';');
    PutNumber(pen, BackgroundCode(attr));
  } else {
    bool foreground = (attr & 0x0F) != (pen.attr & 0x0F);
    bool background = (attr & 0xF0) != (pen.attr & 0xF0);
    if (foreground) PutNumber(pen, ForegroundCode(attr));
    if (foreground && background) Put(pen, ';');
    if (background) PutNumber(pen, BackgroundCode(attr));
  }
  Put(pen, 'm');
  pen.attr = attr;
}

inline void SetColors(RenderPen& pen, int attr) {
  if (pen.attr != attr) SetColorsSlow(pen, attr);
}

// The ways to move the cursor, by their length in bytes; each is written
// only once chosen.
size_t AbsoluteMoveLength(int col, int row) {
  size_t length = 3;  // ESC [ H
  if (row > 0 || col > 0) length += static_cast<size_t>(Digits(row + 1));
  if (col > 0) length += 1 + static_cast<size_t>(Digits(col + 1));
  return length;
}

void PutAbsoluteMove(RenderPen& pen, int col, int row) {
  Put(pen, "\033[");
  if (row > 0 || col > 0) PutNumber(pen, row + 1);
  if (col > 0) {
    Put(pen, ';');
    PutNumber(pen, col + 1);
  }
  Put(pen, 'H');
}

size_t RelativeMoveLength(int count) { return 3 + (count > 1 ? static_cast<size_t>(Digits(count)) : 0); }

void PutRelativeMove(RenderPen& pen, int count, char direction) {
  Put(pen, "\033[");
  if (count > 1) PutNumber(pen, count);
  Put(pen, direction);
}

// Rewriting the unchanged cells between the cursor and the target is
// shorter than a cursor sequence for small gaps, as long as they are in
// the current colours. Its length, or 0 when that does not apply.
size_t GapRewriteLength(const RenderPen& pen, const ScreenState& next, int col) {
  size_t length = 0;
  for (int c = pen.col; c < col; ++c) {
    const ScreenCell& cell = next.cells[pen.row][c];
    if (cell.attr != pen.attr) return 0;
    length += GlyphSize(cell.ch);
  }
  return length;
}

void PutGapRewrite(RenderPen& pen, const ScreenState& next, int col) {
  for (int c = pen.col; c < col; ++c) PutGlyph(pen, next.cells[pen.row][c].ch);
}

void MoveToSlow(RenderPen& pen, const ScreenState& next, int col, int row) {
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
      PutAbsoluteMove(pen, col, row);
      break;
    case Way::kReturn:
      Put(pen, '\r');
      break;
    case Way::kRight:
      PutRelativeMove(pen, col - pen.col, 'C');
      break;
    case Way::kGap:
      PutGapRewrite(pen, next, col);
      break;
    case Way::kLeft:
      PutRelativeMove(pen, pen.col - col, 'D');
      break;
  }
  pen.posKnown = true;
  pen.col = col;
  pen.row = row;
}

inline void MoveTo(RenderPen& pen, const ScreenState& next, int col, int row) {
  if (!(pen.posKnown && pen.col == col && pen.row == row)) MoveToSlow(pen, next, col, row);
}

inline void DrawCell(RenderPen& pen, const ScreenState& next, int col, int row) {
  const ScreenCell& cell = next.cells[row][col];
  MoveTo(pen, next, col, row);
  SetColors(pen, cell.attr);
  PutGlyph(pen, cell.ch);
  if (col < kScreenCols - 1) {
    pen.col = col + 1;
  } else {
    pen.posKnown = false;
  }
}

bool ShapeHidden(const ScreenState& state) { return (state.shapeFirst & kCursorHiddenFlag) != 0; }

// The frame's bytes into `frame` (room for kMaxFrameBytes); their number.
size_t RenderFrame(const ScreenState& prev, const ScreenState& next, bool full, int* terminalAttr,
                   char* frame) {
  RenderPen pen{frame, -1, !full, prev.cursorCol, prev.cursorRow};
  if (!full && terminalAttr != nullptr) pen.attr = *terminalAttr;
  if (full) Put(pen, "\033[0m\033[2J");

  for (int row = 0; row < kScreenRows; ++row) {
    const ScreenCell* before = prev.cells[row];
    const ScreenCell* after = next.cells[row];
    // Most rows of a frame after a key are as they were: one comparison each.
    if (!full && std::memcmp(before, after, sizeof next.cells[row]) == 0) continue;
    auto changed = [&](int col) { return full || !(before[col] == after[col]); };
    for (int col = 0; col < kScreenCols;) {
      if (!changed(col)) {
        ++col;
        continue;
      }
      DrawCell(pen, next, col, row);
      ++col;
      // The changed cells that follow in the same colours need only their
      // glyphs: the cursor and the colours are where they must be.
      if (col == kScreenCols || !changed(col) || after[col].attr != pen.attr) continue;
      char* at = pen.at;
      for (; col < kScreenCols && changed(col) && after[col].attr == pen.attr; ++col) {
        const GlyphBytes& glyph = kGlyphs[after[col].ch];
        std::memcpy(at, glyph.bytes, sizeof glyph.bytes);
        at += glyph.size;
      }
      pen.at = at;
      if (col < kScreenCols) {
        pen.col = col;
      } else {
        pen.posKnown = false;
      }
    }
  }

  MoveTo(pen, next, next.cursorCol, next.cursorRow);
  bool hidden = ShapeHidden(next);
  if (full || hidden != ShapeHidden(prev)) Put(pen, hidden ? "\033[?25l" : "\033[?25h");

  if (terminalAttr != nullptr) *terminalAttr = pen.attr;
  return static_cast<size_t>(pen.at - frame);
}

}  // namespace

void AppendScreenDiff(std::string& out, const ScreenState& prev, const ScreenState& next, bool full,
                      int* terminalAttr) {
  static char frame[kMaxFrameBytes];
  static char repaint[kMaxFrameBytes];
  int attrBefore = terminalAttr != nullptr ? *terminalAttr : -1;
  size_t size = RenderFrame(prev, next, full, terminalAttr, frame);
  // When nearly everything changed, painting the whole screen is shorter.
  if (!full && size > static_cast<size_t>(kScreenCols * kScreenRows)) {
    int attrFull = attrBefore;
    size_t repaintSize = RenderFrame(prev, next, true, &attrFull, repaint);
    if (repaintSize < size) {
      if (terminalAttr != nullptr) *terminalAttr = attrFull;
      out.append(repaint, repaintSize);
      return;
    }
  }
  out.append(frame, size);
}

std::string RenderScreenDiff(const ScreenState& prev, const ScreenState& next, bool full, int* terminalAttr) {
  std::string out;
  AppendScreenDiff(out, prev, next, full, terminalAttr);
  return out;
}

}  // namespace platform
