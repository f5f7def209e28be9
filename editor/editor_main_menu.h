// The utility's frame: start-up (opening or creating QUESTION.DAT and
// PLAYERS.DAT, the desktop), the main menu, and the ending.
#pragma once

// The whole run, after the terminal and the screen kit are set up. Always
// returns the exit code 0.
int RunEditor();

// Start-up steps, for tests: the title, the desktop and an empty help line.
void PaintEditorDesktop();
// Opens (or creates) both data files; on failure shows the error box and
// returns false (QUESTION.DAT may then be left open).
bool OpenEditorFiles();
// The main menu box, drawn once for the whole run.
void DrawMainMenuBox();
// The main menu loop; returns when the sysop leaves.
void MainMenu();
// Closes the files, shows the maker's banner and the closing lines, and
// sets the underline cursor.
void EndEditor();
