// The programs' sounds, on the terminal bell of the local console. Both
// block for as long as the tones they stand for would have sounded.
#pragma once

// One tone for a full clock second: waits for the next change of the
// second, sounds, and returns after the second change after that (two to
// three seconds in all).
void Beep();

// The error sound: three short rising tones, 150 ms in all.
void ErrorBeep();
