// Where a program's messages go when its own log cannot take them: its
// standard error, or the system's log (journald, syslog) when standard
// error is the caller's line.
#pragma once

#include <string_view>

namespace platform {

// The text on standard error in one write (a line end is the caller's).
void WriteStandardError(std::string_view text);

// True when the two descriptors are open on the same file, device or
// socket (the same inode), so writing to one is writing to the other.
bool SameOpenFile(int fdA, int fdB);

// True when standard error is a terminal.
bool StandardErrorIsTerminal();

// One line in the system's log (LOG_USER, LOG_ERR) under the program's
// name.
void WriteSystemLog(std::string_view program, std::string_view text);

}  // namespace platform
