// The door program from its start to its exit: configuration, the session,
// the caller's player, the main menu and the end of the session.
#pragma once

#include <string>
#include <vector>

// The whole program; returns its exit code (door/door_exit.h: 0 after a
// normal session or the help text, 1 after a start-up error, 2 when the
// caller hung up, 3 after a time-out, 4 after a termination signal). The
// caller sets up the terminal and the local console before and restores
// them after.
int RunFrothwit(int argc, char** argv);

// Reads FROTHWIT.CFG under the node lock into the game and the session;
// false after a fatal error (its messages written, the lock released).
bool ReadConfig();

// The /H usage text, line by line: the door's own lines, then the line
// switches.
std::vector<std::string> DoorUsageLines();

// The start-up check of the directories the door writes in: false when its
// own directory cannot take files; a bulletin directory that cannot is told
// too but does not stop the call. Each fault is named with the system's
// reason on the local console and in the sysop's log.
bool DoorFilesWritable();

// The ending of the menu's stop line for the day's beers.
const char* StopLabel(int beersToday);
