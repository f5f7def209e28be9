// The sysop's status bar on the local screen (never sent to the caller).
#pragma once

#include <cstdint>
#include <string>

// Sets BottomRow for the layout (0, 1, 2, 3, 4 or 10) and draws its rows
// straight into the screen in StatusBarColors; the cursor's position and
// shape are the same afterwards. Other types draw nothing.
void DrawStatusBar(int16_t type);

// The rows a layout draws: their 1-based screen rows and texts (cut at 80).
// Returns how many (0-2).
int StatusBarRows(int16_t type, int rows[2], std::string texts[2]);
