// The local terminal: raw mode while a program runs, restored on every
// exit path, signals included.
#pragma once

namespace platform {

// Puts standard input in raw mode when it is a terminal, and arranges for
// the previous mode to come back at exit and on fatal signals. Returns
// false when standard input is no terminal (nothing changed).
bool EnterRawMode();

// Restores the terminal as it was (safe to call more than once).
void LeaveRawMode();

// SIGTERM, SIGHUP and SIGINT are caught (not fatal) so that a session can
// end through its normal end steps; this tells whether one arrived, and
// which (0 for none).
int TerminationSignal();
void InstallTerminationHandlers();

// Terminal bell on the local console (the PC speaker's stand-in).
void RingBell();

// Size of the local terminal, or 80 x 25 when unknown.
void TerminalSize(int& cols, int& rows);

}  // namespace platform
