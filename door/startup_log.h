// The door's side of the sysop's log: started first thing with the node
// from the command line, so that every failure from then on (a drop file
// that cannot be read, a configuration that does not parse, a directory the
// door cannot write) is one dated line with the node in FROTHWIT.LOG, even
// when the local console goes nowhere (a headless or /STDIO door).
#pragma once

#include <string>
#include <string_view>

// Starts the log for "frothwit" with the node number given on the command
// line (none when it is missing or not a number).
void StartDoorLog();

// "PATH: reason" for a failed file operation: the system's reason when
// `err` (errno right after the failure) is set, else the text of the DOS
// result code. The path is shown as the Linux path it stands for.
std::string StartupReason(std::string_view dosPath, int dosCode, int err);

// The full Linux path a DOS or relative path stands for, for messages.
std::string FullLinuxPath(std::string_view dosPath);
