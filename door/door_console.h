// What the door shows the caller: DoorWrite and its companions, mirrored on
// the local screen (the local console itself is door/local_console.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/local_console.h"

// Tests: every byte sent to the caller's line is appended to the sink.
void DoorCaptureCaller(std::string* sink);

// Text to the caller and, while snoop is on, the local screen; paced to the
// line speed. Local rows below BottomRow never receive scrolling text.
void DoorWrite(std::string_view text);
void DoorWriteLn(std::string_view text);  // the text and CR LF, as one write
// ANSI mode only: the cursor sequence ESC [ row ; col H.
void DoorGotoXY(int col, int row);
// The text centred on the 80-column line.
void DoorCenter(std::string_view text);
void DoorCenterLn(std::string_view text);

// Blocks in the wait primitive until a key, caller input or the next
// clock second may have arrived. Every waiting loop calls it after a poll
// that found nothing.
void DoorIdle();
// The same for at most `maxMs` milliseconds (a paced line's next slice).
void DoorIdleAtMost(int maxMs);
// Tests: called at every DoorIdle before it blocks (nullptr for none), so
// a test can look at the screen and type the next keys at a prompt.
void DoorSetIdleObserver(void (*observer)());

// The pad of DoorCenter for a text length: (80 - length) / 2 rounded,
// halves away from zero.
int CenterPad(int length);
