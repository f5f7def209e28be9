// The utility's on-line help: F1 in any GetKey opens a window with a small
// menu (the help of the current area, the general help on input prompts, or
// leave), then shows the chosen .HLP file in a 20-line viewer with a scroll
// bar.
#pragma once

#include <cstdint>
#include <string>

// Runs the help menu and viewer for the topic (the caller passes
// Kit().HelpTopic; "Current Area" is ProperName(topic + ".HLP"), "Input
// Prompts" is 0.hlp). The screen and cursor are as before when it returns.
// Does not open when the window stack has no free entry, so repeated F1
// presses can never leave a help window on screen.
void HelpSystem(const std::string& topic);

// A vertical scroll bar of length + 1 cells at the 1-based column from the
// top line on, in the scroll-bar colours: an up arrow, the track, a down
// arrow, and the position mark on the track at (length - 2) x position /
// total + 1 (a position at or past the total, or a total of 0, puts the
// mark on the last track cell).
void DrawScrollBar(int col, int topLine, int length, int32_t position, int32_t total);

// Help file name of the "Current Area" entry for a topic.
std::string HelpFileName(const std::string& topic);
