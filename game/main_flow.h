// The door program from its start to its exit: configuration, the session,
// the caller's player, the main menu and the end of the session.
#pragma once

// The whole program; returns its exit code (0 after a normal session or
// the help text, 1 after a fatal start-up error). The caller sets up the
// terminal and the local console before and restores them after.
int RunFrothwit(int argc, char** argv);

// Reads FROTHWIT.CFG under the node lock into the game and the session;
// false after a fatal error (its messages written, the lock released).
bool ReadConfig();

// The ending of the menu's stop line for the day's beers.
const char* StopLabel(int beersToday);
