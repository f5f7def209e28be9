// The wait primitive: every polling loop that found nothing blocks here,
// until local key input, caller-line input, or the next change of the clock
// second, so that no loop ever spins.
#pragma once

namespace platform {

// Blocks until new input arrives (local keyboard, caller's line), a
// termination signal comes, or the clock second changes, or at most maxMs.
// Keyboard input is taken into the keyboard buffer first; keys that arrived
// end the wait at once. Under the simulated clock it moves time on to the
// next scripted key or second boundary (or by maxMs) instead of sleeping.
void WaitForEvent(int maxMs = 1000);

// The same, but input on the caller's line does not end it (for readers of
// the local keyboard alone, which leave the line to others).
void WaitForKeyEvent(int maxMs = 1000);

// A descriptor whose readability (or hang-up) also ends a wait: the
// caller's line. -1 for none. A hang-up ends one wait; the descriptor is
// then not watched again until it is set anew.
void SetLineWaitDescriptor(int fd);

// The line module calls this whenever it reads from the line descriptor.
// Line input that already ended a wait and has not been read since then
// does not end the next one, so a loop that waits for the clock alone does
// not spin while the caller types.
void NoteLineInputTaken();
// True when a wait has seen input (or a hang-up) on the caller's line that
// the line module has not read since.
bool LineInputReported();

// Run before every block, so output is on screen before the program waits
// (the renderer registers its flush here).
void SetBeforeBlockHook(void (*hook)());
// Run after that one: the caller's line sends its queued output (what its
// pacing allows), so the caller sees it while the program waits; it
// answers the descriptor to watch for room when output is left that the
// line did not take (-1 otherwise), and room there ends the wait. The line
// registers it when it first opens; the wait knows nothing else of it.
void SetLineBeforeBlockHook(int (*hook)());

// The wait of output that finds no room on the caller's line: blocks until
// `fd` takes output, local key input arrives, a termination signal comes,
// or at most maxMs, serving the watched descriptors meanwhile (the node's
// console) and sending the mirror its frame, as every wait does. The
// caller's input does not end it. Under the simulated clock the far end
// (real) has a few real milliseconds to take output, then time moves on
// by maxMs when nothing is ready.
void WaitForLineRoom(int fd, int maxMs);

// Run when a wait finds input on the caller's line: the line module takes
// it into its own queue at once and answers true, so it never lies unread
// in the descriptor (and costs no count of what waits there); false when
// the module holds all it will keep unread, and the input stays reported.
void SetLineReadyHook(bool (*hook)());

// Further descriptors whose input or hang-up ends a wait (a program's
// local sockets). They are looked at in the same poll() as the rest, so
// watching them costs no wake-up of its own; after the poll the handler of
// each one that is ready runs, and must take what is there (or stop
// watching it), or the next wait ends at once again. At most
// kMaxWatchedDescriptors; watching one already watched replaces its handler.
constexpr int kMaxWatchedDescriptors = 8;
bool WatchDescriptor(int fd, void (*onReady)(int fd));
void UnwatchDescriptor(int fd);

// Run after the other two before every block: a mirror of the screen
// elsewhere gets its frame.
void SetMirrorBeforeBlockHook(void (*hook)());

}  // namespace platform
