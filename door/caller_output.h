// The door's text on its way to the caller's line: in the caller's
// character set, a cursor home after each clear screen
// (door/caller_charset.h). One conversion state per session, since an
// ANSI sequence may be split between two writes.
#pragma once

#include <string_view>

// Queues the door's text for the caller, converted. Returns the characters
// the caller sees (for pacing).
int SendCallerText(std::string_view door);

// While set, the text handed over is UTF-8 already (a UTF-8 display file
// for a UTF-8 caller) and goes out as it is.
void SetCallerTextUtf8(bool utf8);

// A new session: no sequence open, CP437 text.
void ResetCallerOutput();
