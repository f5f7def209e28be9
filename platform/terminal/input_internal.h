// What the keyboard, the wait primitive and the signal handling tell each
// other inside the platform layer; nothing outside platform/ uses this.
#pragma once

#include <cstdint>

namespace platform {

// Takes what has arrived into the keyboard buffer (terminal input and the
// scripted keys now due); true when that added keys. The wait primitive
// does this first, so keys nobody reads yet never make a wait end at once
// again and again.
bool GatherKeys();
// The scripted keys now due alone; true when that added keys.
bool GatherScriptedKeys();
// The wait found the terminal readable: its input is read at once (no
// second look first) into the keyboard buffer.
void TakeTerminalInput();
// The buffer holds as much as it takes; the terminal is left unread.
bool KeyboardBufferFull();

// The keyboard descriptor hung up or failed: stop watching it.
void NoteKeyboardLost();

// The first byte of the keyboard buffer, taken without waiting; false when
// the buffer is empty after gathering what has arrived.
bool TakeKeyByte(uint8_t& byte);
// No keyboard to read and no scripted key left: no key can come any more.
bool KeysExhausted();

// Read end of the pipe the termination handlers write to, so that a signal
// arriving just before a wait still ends it; -1 before the handlers are
// installed. DrainSignalWake empties it after a wait.
int SignalWakeDescriptor();
void DrainSignalWake();

}  // namespace platform
