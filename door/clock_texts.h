// The clock as the door shows it: on the status bar, at the caller's
// prompts and in the minute ticks of the watch step.
#pragma once

#include <string>

// The time as HH:MM (24-hour) and the date as M/D/YYYY without leading
// zeros.
void GetClockTexts(std::string& timeText, std::string& dateText);
