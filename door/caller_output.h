// The door's text on its way to the caller's line: in the caller's
// character set, a cursor home after each clear screen
// (door/caller_charset.h). One conversion state per session, since an
// ANSI sequence may be split between two writes.
#pragma once

#include <string_view>

// Queues the door's text for the caller, converted. Returns the characters
// the caller sees (for pacing).
int SendCallerText(std::string_view door);

// The UTF-8 original of the door's next text (a line of a UTF-8 display
// file, which the door writes in its CP437 form): a UTF-8 caller gets the
// original's characters as they are. Empty: none.
void SetCallerTextOriginal(std::string_view utf8);

// A new session: no sequence open, CP437 text.
void ResetCallerOutput();
