// The screens the game draws itself: the title line on row 1, the play
// screen the menu and the question round write into, and the opening
// cartoon. Only the cartoon has a plain-text form; in plain mode the game
// simply scrolls.
#pragma once

#include "door/door_session.h"

// The caller's terminal takes ANSI sequences.
inline bool AnsiMode() { return DoorSession().Graphics == 1; }

// The credit line on row 3 of the play screen.
inline constexpr const char* kCreditLine = "Frothwit is presented to you by Ostrand Software";
// Row 15 of the play screen before the menu writes the numbers into it.
inline constexpr const char* kScoreLine =
    "Your Score:     0   Number of Beers Today:  0   Total Beers:     0";

// ANSI mode: clears the screen and writes the product line, the maker's
// notice line and "Timeleft: " on a blue row 1, then redraws the local
// status bar. Plain mode: nothing.
void DrawTopLine();

// ANSI mode: the title line and the play screen's frame, leaving the cursor
// at the start of row 16. Plain mode: nothing.
void DrawGameFrame();

// The opening cartoon in either mode; in ANSI mode the cursor ends at column
// 1 of row 23.
void ShowIntroScreen();
