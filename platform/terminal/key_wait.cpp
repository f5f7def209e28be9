// The blocking read of the next key byte. It sits above the wait primitive
// (which gathers keys into the buffer while it blocks), so the keyboard
// buffer itself never needs to wait.
#include <cstdint>

#include "platform/process/wait.h"
#include "platform/terminal/input_internal.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"

namespace platform {

uint8_t ReadKeyByte() {
  for (;;) {
    uint8_t byte = 0;
    if (TakeKeyByte(byte)) return byte;
    // Nothing can come any more (no keyboard, no script) or the program
    // has been told to end: Esc, so that no reader waits for ever.
    if (TerminationSignal() != 0 || KeysExhausted()) return 27;
    WaitForKeyEvent();
  }
}

}  // namespace platform
