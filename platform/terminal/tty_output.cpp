#include "platform/terminal/tty_output.h"

#include <algorithm>

#include "platform/platform_reset.h"
#include "platform/terminal/console.h"

namespace platform {

namespace {
constexpr int kTabWidth = 8;
constexpr int kMaxPendingBells = 100;
int g_pendingBells = 0;
}  // namespace

void CursorLineFeed() {
  ScreenState& screen = Screen();
  if (screen.cursorRow < kScreenRows - 1) {
    MoveCursor(screen.cursorCol, screen.cursorRow + 1);
  } else {
    ScrollRegionUp(0, 0, kScreenCols - 1, kScreenRows - 1, screen.textAttr);
  }
}

void PutCharAtCursor(uint8_t ch, bool wrap) {
  ScreenState& screen = Screen();
  SetCell(screen.cursorCol, screen.cursorRow, ch, screen.textAttr);
  if (screen.cursorCol < kScreenCols - 1) {
    MoveCursor(screen.cursorCol + 1, screen.cursorRow);
  } else if (wrap) {
    MoveCursor(0, screen.cursorRow);
    CursorLineFeed();
  }
}

void PutTextAtCursor(std::string_view text, bool wrap) {
  ScreenState& screen = Screen();
  size_t at = 0;
  while (at < text.size()) {
    // Up to the last column the cursor only moves right: the cells go in
    // as one change. The character on the last column wraps (or stays).
    size_t room = static_cast<size_t>(kScreenCols - 1 - screen.cursorCol);
    size_t run = std::min(room, text.size() - at);
    if (run > 0) {
      ScreenCell* cell = &screen.cells[screen.cursorRow][screen.cursorCol];
      for (size_t i = 0; i < run; ++i)
        cell[i] = ScreenCell{static_cast<uint8_t>(text[at + i]), screen.textAttr};
      MoveCursor(screen.cursorCol + static_cast<int>(run), screen.cursorRow);
      at += run;
    } else {
      PutCharAtCursor(static_cast<uint8_t>(text[at]), wrap);
      ++at;
    }
  }
}

bool ApplyConsoleControl(uint8_t ch, bool wrap) {
  ScreenState& screen = Screen();
  switch (ch) {
    case '\r':
      MoveCursor(0, screen.cursorRow);
      return true;
    case '\n':
      CursorLineFeed();
      return true;
    case '\b':
      if (screen.cursorCol > 0) MoveCursor(screen.cursorCol - 1, screen.cursorRow);
      return true;
    case '\a':
      if (g_pendingBells < kMaxPendingBells) ++g_pendingBells;
      return true;
    case '\t': {
      // Blanks up to the next tab stop; counted first so that a cursor held
      // on the last column (wrap off) cannot loop.
      int blanks = kTabWidth - screen.cursorCol % kTabWidth;
      for (int i = 0; i < blanks; ++i) PutCharAtCursor(' ', wrap);
      return true;
    }
    default:
      return false;
  }
}

int TakePendingBells() {
  int bells = g_pendingBells;
  g_pendingBells = 0;
  return bells;
}

void TtyWrite(std::string_view bytes) {
  for (char c : bytes) {
    uint8_t ch = static_cast<uint8_t>(c);
    if (!ApplyConsoleControl(ch, true)) PutCharAtCursor(ch, true);
  }
}

void reset_detail::ResetTtyState() { g_pendingBells = 0; }

}  // namespace platform
