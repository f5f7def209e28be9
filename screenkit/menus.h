// Bar menus over item texts already on the screen, and the help line on
// screen line 25.
#pragma once

#include <cstdint>
#include <string_view>

// The text, padded or cut to 80 columns, on line 25 in the colours; the
// cursor does not move.
void ShowHelpLine(std::string_view text, int fore, int back);

// One key of a bar menu whose items stand one per line from `firstLine` on,
// each `width` columns from `col` (1-based). Highlights the selected item
// (a selection outside 1..count becomes 1), reads a key with GetKey, and
// moves the selection with Up, Down, Home and End, wrapping round. Esc
// makes the selection 0. Every key comes back in `key` for the caller's
// hot keys; after Enter the cursor is at the start of the selected line.
void MenuStep(int& selection, uint8_t& key, int col, int firstLine, int width, int count);

// MenuStep until Enter or Esc; after Esc the selection is 0.
void MenuSelect(int& selection, int col, int firstLine, int width, int count);

// True when the key just read (Kit().ExtendedKey tells) is the plain Enter or
// the plain Esc.
bool IsEnterKey(uint8_t key);
bool IsEscKey(uint8_t key);
