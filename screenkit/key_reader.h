// The utility's one key reader: while it waits, the clock line on screen
// line 1 ticks once a second, the screen saver starts after the kit's
// SaverDelay idle seconds, and F1 opens the help system.
#pragma once

#include <cstdint>

// Waits for one key and returns it; Kit().ExtendedKey tells whether it is a
// scan code. F1 and Ctrl+A (1) are never returned. Keys already waiting are
// kept when the program asked for this key within a quarter of a second of
// the last one (a burst typed or sent at once), and dropped after a longer
// task. A paste comes back as the extended key kScanPasteStart with its text
// in Kit().PastedText when Kit().PasteWanted is set; otherwise it is dropped.
// Leaves the current colours at the normal colours.
void GetKey(uint8_t& key);

// Redraws screen line 1: the title, then "Time: " and the 12-hour time at
// the right. Leaves the current colours at the bar colours.
void DrawClockLine();

// Blanks the screen until a key is pressed (and swallowed), then restores
// it exactly. Does not start when the window stack has no free entry.
void ScreenSaver();
