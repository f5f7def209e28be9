// The door's own standard output, the local console, which carries the
// sysop's messages and the start-up's status lines; nothing of it goes to
// the caller.
#pragma once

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

// The local cursor, 1-based.
int LocalCursorCol();
int LocalCursorRow();

// Clears the local screen in the current text colours and homes the cursor
// (the runtime's ClrScr; nothing is written to standard output).
void ClearLocalScreen();
