// The caller's keys as the door reads them: the line's bytes through the
// key table (door/caller_keys.h) in the caller's character set. One reader
// per session; FossilReadChar and the character-set probe take from it.
#pragma once

#include "door/caller_keys.h"

// Reads what the line has into the reader until a key comes of it (bytes
// that make none, such as padding, are taken at once; while few keys wait
// untaken, so a flood waits in the line, not here) and settles a key left
// incomplete for long enough. True when bytes arrived.
bool GatherCallerBytes();

// A reader that stopped with the line's bytes still coming (a long flood
// of noise) says so: the door's next wait then does not block, as the
// bytes it left have already ended the wait they arrived in.
void LeaveCallerInputForNextLook();
// True once after that (the wait asks).
bool CallerInputLeftUnread();

// The next key the caller typed, if one is there. Call GatherCallerBytes
// first.
bool NextCallerKey(CallerKey& key);

// The first cursor report the caller's terminal sent, taken out of the
// keys (the keys around it stay). Call GatherCallerBytes first.
bool NextCursorReport(int& row, int& col);

// Settles what may be settled now; then the milliseconds a wait may block
// before a pending key (a lone ESC) is due, or -1 when none is pending.
int64_t SettleCallerInput();

// Drops everything read (a new session, a new line).
void ResetCallerInput();
