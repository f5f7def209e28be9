// The wait primitive: every polling loop that found nothing blocks here,
// until local key input, caller-line input, or the next change of the clock
// second, so that no loop ever spins.
#pragma once

namespace platform {

// Blocks until input is waiting or the clock second changes, or at most
// maxMs. Under the simulated clock it moves time on to the next scripted key
// or second boundary instead of sleeping.
void WaitForEvent(int maxMs = 1000);

// A descriptor whose readability (or hang-up) also ends a wait: the
// caller's line. -1 for none.
void SetLineWaitDescriptor(int fd);

// Run before every block, so output is on screen before the program waits
// (the renderer registers its flush here).
void SetBeforeBlockHook(void (*hook)());

}  // namespace platform
