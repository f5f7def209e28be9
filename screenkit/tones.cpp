#include "screenkit/tones.h"

#include "platform/terminal/terminal.h"

// A terminal bell has no pitch and no length: one ring stands for each
// sound, and the program never waits for a tone to end.
void Beep() { platform::RingBell(); }

void ErrorBeep() { platform::RingBell(); }
