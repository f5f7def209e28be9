// The sysop's command shell in the middle of a call (ALT-D), and the
// swapper that DOS needed around it.
//
// Here the door stays in memory while the shell runs, so the swapper moves
// nothing: it only notes how much memory the door holds (SwapSize, shown to
// the sysop) and whether that space counts as held. No swap file and no
// expanded memory are used, so memory can never fail to come back.
#pragma once

#include <cstdint>
#include <string>

// The bytes the door holds while a shell runs (its memory in use at the
// allocation), for the "Allocated" line, are the door kit state's SwapSize
// (door/door_context.h).
// Where that memory is: the location word of the "Allocated" line.
extern const char* const kSwapLocation;

// Reserves the space for one shell: false when it is already held.
[[nodiscard]] bool SwapAllocate();
// Runs the program on the local terminal. 0 = it ran (whatever it exited
// with); 1 = nothing ran because there is no local terminal for it; any
// other value = the DOS result code of the failed start (2 not found, 5
// access denied, 8 not enough memory ...).
[[nodiscard]] uint16_t SwapExec(const std::string& program);
// Gives the space back, so that the next shell can reserve it.
void SwapRelease();

// The ALT-D action: the local screen's rows 1-24 saved, the shell named by
// COMSPEC (else SHELL, else /bin/sh) run on the local terminal, the rows
// restored and the status bar redrawn. The caller sees nothing; the game
// waits, and the shell's minutes are not counted.
void DosShell();
