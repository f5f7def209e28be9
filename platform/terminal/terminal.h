// The local terminal: raw mode while a program runs, restored on every
// exit path, signals included.
#pragma once

namespace platform {

// Puts standard input in raw mode when it is a terminal, and arranges for
// the previous mode to come back at exit and on fatal signals. Returns
// false when standard input is no terminal (nothing changed).
bool EnterRawMode();

// Restores the terminal as it was (safe to call more than once; also safe
// in a signal handler). EnterRawMode again takes the mode of that moment as
// the one to restore (after a shell, say).
void LeaveRawMode();
bool RawModeActive();

// Bracketed paste on the local terminal (standard output, when it is a
// terminal): pasted text then comes marked, so the keyboard can tell it from
// typed keys. On asks for it and sends the switch; Off sends the switch back
// at once. LeaveRawMode switches it off too (every exit path, signals
// included) and EnterRawMode on again when it had been asked for.
void BracketedPasteOn();
void BracketedPasteOff();

// SIGTERM, SIGHUP and SIGINT are caught (not fatal) so that a session can
// end through its normal end steps; this tells whether one arrived, and
// which (0 for none). Each such signal also ends the wait in progress (or
// the next one). A signal that was ignored when the program started stays
// ignored. SIGPIPE is ignored, so writing to a line that hung up fails with
// EPIPE. EnterRawMode installs these too.
int TerminationSignal();
void InstallTerminationHandlers();

// In a child process after fork(), before exec(): give the child the
// signal dispositions the program itself was started with (SIGPIPE).
void ResetSignalsForChild();

// Terminal bell on the local console (the PC speaker's stand-in): BEL to
// the keyboard's terminal, nothing when there is none.
void RingBell();

// Size of the local terminal, or 80 x 25 when unknown.
void TerminalSize(int& cols, int& rows);

}  // namespace platform
