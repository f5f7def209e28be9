// The programs' sounds, on the terminal bell of the local console. Neither
// waits: the terminal sounds its bell while the program goes on.
#pragma once

// The attention tone (a start-up that cannot go on, a line that cannot be
// opened).
void Beep();

// The error sound of the utility's error boxes and questions.
void ErrorBeep();
