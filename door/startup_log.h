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
//
// A line the log cannot take (an unwritable door directory, a full disk)
// goes to standard error, after a first line naming the log and the
// system's reason, unless standard error is the caller's line (a getty's
// terminal, the BBS's socket): then to the system's log (journalctl -t
// frothwit). On a terminal standard error is the local console's, so the
// lines wait there until the terminal is given back (FlushUnloggedLines).
void StartDoorLog();

// Writes the lines held for a terminal's standard error; the program calls
// it after restoring the terminal. Nothing when none are held.
void FlushUnloggedLines();

// True when standard error is the caller's line (the same file as the
// descriptor the line is on), so nothing of the sysop's may go there.
bool StandardErrorIsCallerLine();

// "PATH: reason" for a failed file operation: the system's reason when
// `err` (errno right after the failure) is set, else the text of the DOS
// result code. The path is shown as the Linux path it stands for.
std::string StartupReason(std::string_view dosPath, int dosCode, int err);

// The full Linux path a DOS or relative path stands for, for messages.
std::string FullLinuxPath(std::string_view dosPath);
