// The game's look: the title line, the play screen, the opening screen, the
// sobriety phrase and the drunk-text writer.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// ANSI mode only: the title line on row 1 ("Timeleft: " at columns 61-70).
void DrawTopLine();
// ANSI mode only: the title line and the frame of the play screen; the
// cursor ends at the start of row 16.
void DrawGameFrame();
// The opening screen (both modes); in ANSI mode the cursor ends at column 1
// of row 23.
void ShowIntroScreen();

// Text the player must read to play, garbled by the day's beers.
void DrunkWrite(std::string_view text);
void DrunkWriteLn(std::string_view text);
