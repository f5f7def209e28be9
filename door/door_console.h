// What the door shows: the caller's output (DoorWrite and its companions,
// mirrored on the local screen) and the door's own standard output, the
// local console, which carries the sysop's messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The local console: the process's standard output, rendered with ANSI.SYS
// semantics into the screen model. Nothing of it goes to the caller.
void DoorLocalWrite(std::string_view bytes);
void DoorLocalWriteLn(std::string_view text);  // the text and CR LF
// A status line of the start-up: a blank, the character 22, then the text
// (which begins with a blank itself), and CR LF.
void DoorStatusLine(std::string_view text);

// Tests: every byte written to the local console is appended to the sink
// as well (nullptr stops it).
void DoorCaptureConsole(std::string* sink);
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
// "Press Any Key to Continue: ", wait for a key from either side, erase it.
void DoorPressAnyKey();

// The local cursor, 1-based.
int LocalCursorCol();
int LocalCursorRow();

// Blocks in the wait primitive until a key, caller input or the next
// clock second may have arrived. Every waiting loop calls it after a poll
// that found nothing.
void DoorIdle();
// Tests: called at every DoorIdle before it blocks (nullptr for none), so
// a test can look at the screen and type the next keys at a prompt.
void DoorSetIdleObserver(void (*observer)());

// The pad of DoorCenter for a text length: (80 - length) / 2 rounded,
// halves away from zero.
int CenterPad(int length);

// Clears the local screen in the current text colours and homes the cursor
// (the runtime's ClrScr; nothing is written to standard output).
void ClearLocalScreen();
