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
#include <string>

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

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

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

std::string AbsoluteMove(int col, int row) {
  std::string move = "\033[";
  if (row > 0 || col > 0) AppendNumber(move, row + 1);
  if (col > 0) {
    move += ';';
    AppendNumber(move, col + 1);
  }
  move += 'H';
  return move;
}

std::string RelativeMove(int count, char direction) {
  std::string move = "\033[";
  if (count > 1) AppendNumber(move, count);
  move += direction;
  return move;
}

// Rewriting the unchanged cells between the cursor and the target is
// shorter than a cursor sequence for small gaps, as long as they are in
// the current colours. Empty when that does not apply.
std::string GapRewrite(const RenderPen& pen, const ScreenState& next, int col) {
  std::string text;
  for (int c = pen.col; c < col; ++c) {
    const ScreenCell& cell = next.cells[pen.row][c];
    if (cell.attr != pen.attr) return std::string();
    text += Cp437ToUtf8(cell.ch);
  }
  return text;
}

void MoveTo(RenderPen& pen, const ScreenState& next, int col, int row) {
  if (pen.posKnown && pen.col == col && pen.row == row) return;
  std::string best = AbsoluteMove(col, row);
  if (pen.posKnown && pen.row == row) {
    auto consider = [&best](std::string candidate) {
      if (!candidate.empty() && candidate.size() < best.size()) best = std::move(candidate);
    };
    if (col == 0) consider("\r");
    if (col > pen.col) {
      consider(RelativeMove(col - pen.col, 'C'));
      consider(GapRewrite(pen, next, col));
    } else {
      consider(RelativeMove(pen.col - col, 'D'));
    }
  }
  pen.out += best;
  pen.posKnown = true;
  pen.col = col;
  pen.row = row;
}

void DrawCell(RenderPen& pen, const ScreenState& next, int col, int row) {
  const ScreenCell& cell = next.cells[row][col];
  MoveTo(pen, next, col, row);
  SetColors(pen, cell.attr);
  pen.out += Cp437ToUtf8(cell.ch);
  if (col < kScreenCols - 1) {
    pen.col = col + 1;
  } else {
    pen.posKnown = false;
  }
}

bool ShapeHidden(const ScreenState& state) { return (state.shapeFirst & kCursorHiddenFlag) != 0; }

std::string RenderFrame(const ScreenState& prev, const ScreenState& next, bool full, int* terminalAttr) {
  std::string out;
  RenderPen pen{out, -1, !full, prev.cursorCol, prev.cursorRow};
  if (!full && terminalAttr != nullptr) pen.attr = *terminalAttr;
  if (full) out += "\033[0m\033[2J";

  for (int row = 0; row < kScreenRows; ++row)
    for (int col = 0; col < kScreenCols; ++col)
      if (full || !(prev.cells[row][col] == next.cells[row][col])) DrawCell(pen, next, col, row);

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
