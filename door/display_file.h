// Display files: screens the sysop may edit, sent to the caller page by
// page with the kit's one-byte colour codes (225-255), and the closing
// banner.
#pragma once

#include <string>
#include <vector>

// Sends the file. Pausable files end each page with the stop-or-continue
// prompt and stop at any key; others wait for a key at each page end.
void DoorShowFile(const std::string& name, bool pausable);

// Shows base.ANS (ANSI callers, when it exists) or else base.ASC, pausable;
// returns whether a file was shown.
bool DoorShowScreen(const std::string& base);

// The closing banner of the session: in ANSI mode the screen cleared to
// black and the ANSI lines; in plain mode two empty lines and the plain
// lines, each centred.
void DoorMakerBanner();
// The banner's lines, given by the program at its start.
void DoorSetMakerBanner(std::vector<std::string> ansiLines, std::vector<std::string> plainLines);
