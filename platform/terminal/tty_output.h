// Writing at the cursor of the screen model the way the PC's console output
// does; shared by the runtime's console output and the ANSI interpreter.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Puts one character at the cursor in the current attribute and moves the
// cursor on. With `wrap`, column 80 goes at once to column 1 of the next
// line (scrolling the whole screen from the bottom line); without it the
// cursor stays on the last column.
void PutCharAtCursor(uint8_t ch, bool wrap);

// The same for a run of characters none of which is a control handled by
// ApplyConsoleControl; the screen changes as by one PutCharAtCursor each.
void PutTextAtCursor(std::string_view text, bool wrap);

// CR, LF, BS, BEL and TAB as on DOS; false for any other byte.
bool ApplyConsoleControl(uint8_t ch, bool wrap);

// Cursor one line down; on the bottom line the whole screen scrolls up and
// the new line is blank in the current attribute.
void CursorLineFeed();

// BEL characters written since the last call (the terminal sink rings the
// bell for them).
int TakePendingBells();

}  // namespace platform
