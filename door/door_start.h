// The session's start: switches, the drop file or the local login, the line.
#pragma once

#include <string>

// The kit's module initialisation: every field back to its starting value
// (the clock's HH:MM becomes StartTime). Runs once per session, before the
// game sets its own fields.
void DoorInitSession();

// The whole start-up of the session. Returns kDoorContinue (drop_file.h)
// when the session is ready, otherwise the exit code the program must end
// with (its messages have been written).
int DoorStart();

// The local-mode prompts: the caller's name and whether to use ANSI.
void LocalLogin();

// Reads a line from the local keyboard with echo on the local console
// (backspace erases), at most `maxLength` characters, until Enter, or a
// termination signal or the loss of the local keyboard (both set
// EndRequest). No watch step runs yet: the session's time starts with the
// game.
std::string ReadLocalLine(size_t maxLength);

// The longest name the local login takes: a player's name holds 35.
constexpr size_t kLocalNameLength = 35;
