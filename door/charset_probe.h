// The caller's character set, chosen at the start of a call: by the switch
// /UTF8 or /CP437, otherwise, for an ANSI caller on a line, by asking the
// terminal. Local sessions and plain-text callers keep CP437.
#pragma once

#include "door/caller_charset.h"

// Sets DoorSession().Charset and tells the sysop (a status line) which set
// the caller has. Pre: the line is open (DoorStart), Graphics is known.
void ChooseCallerCharset();

// Asks the caller's terminal: a cursor position request, one multi-byte
// UTF-8 character, a second request. A terminal that moved one column for
// it speaks UTF-8; one that moved more, or gave no answer within
// kCharsetProbeWaitMs, is taken as CP437. The character is blanked again
// afterwards; keys the caller typed meanwhile are kept, answers that come
// too late are dropped when they arrive.
CallerCharset ProbeCallerCharset();

constexpr int64_t kCharsetProbeWaitMs = 500;
