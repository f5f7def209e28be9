// The platform stands in for the PC and DOS, whose state is the process's:
// the screen, the keyboard, the clock, the caller's line, signals. What of
// it belongs to one run goes back to its start with ResetPlatform, the one
// call that every test fixture makes first.
#pragma once

namespace platform {

// Every module's run state back to a fresh program's: the simulated clock
// off, an empty blank screen and a fresh ANSI parser, no keys buffered or
// scripted, no keyboard (-1: a test never reads the real terminal), the
// console going nowhere, the caller's line closed (the descriptors it took
// given back), no wait hooks, no pending termination signal, no planned
// file fault, the random generator at its fixed seed. Signal handlers and
// exit handlers once installed stay installed.
void ResetPlatform();

// Each module's part of it (in the module's own file).
namespace reset_detail {
void ResetClockState();
void ResetWaitState();
void ResetRandomState();
void ResetKeyboardState();
void ResetConsoleState();
void ResetTtyState();
void ResetSignalState();
void ResetLineModuleState();
void ResetFileState();
}  // namespace reset_detail

}  // namespace platform
