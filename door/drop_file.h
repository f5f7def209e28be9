// The BBS's drop file: the caller and the line, in any of the layouts of
// door/drop_layouts.h. The kind is chosen by the file's name (any case, any
// directory), or by /DROP:KIND for a board that names its files otherwise.
#pragma once

#include <string>

// Both return kDoorContinue when the session may go on, or the exit code
// the program must end with (the message has been written).
constexpr int kDoorContinue = -1;

// Checks that the file opens ("Cannot find", the system's reason in the
// sysop's log, and exit code 1 when not), chooses its kind (/DROPMAP:FILE,
// a sysop's map of its lines; /DROP:KIND; else the file's name) and reads it.
[[nodiscard]] int LoadDropFile(const std::string& path);

// Reads the drop file as `kind` (a kind of DropLayoutRows, or nullptr for a
// name no row has) into the session: the name played under (proper-cased,
// controls removed, over 34 characters cut to 33), the line or a local
// call, the speed, the time left (against the configured limit), ANSI, the
// page length (24 where the kind has none, or for 0) and the node (when
// the command line gave none).
//
// A file that is short, holds a field that is not as its kind writes it,
// or is of a kind the door cannot read: "Error reading <path>." on the
// console, one line in the sysop's log and on standard error naming the
// file, the line or byte offset, and what was expected there, and the
// start-up error code (kExitStartupError).
//
// Speeds: 0, a negative one or a blank line (what BBSes write for a
// telnet caller) mean the line has no speed to keep pace with: Unpaced is
// set, and DoorWrite sends at the line's own speed.
[[nodiscard]] int ReadDropFile(const char* kind, const std::string& path);

// Reads the drop file by the sysop's map at `mapPath` (door/drop_map.h), as
// ReadDropFile reads a kind and with its refusals. A map that cannot be
// read, or names a keyword the door does not know, a field twice, no name
// or too many lines, is refused in the same way, naming the map and its line.
[[nodiscard]] int ReadMappedDropFile(const std::string& mapPath, const std::string& path);

// The name rule of drop files: controls removed, proper case, and a name
// above 34 characters keeps its first 33.
std::string DropCallerName(const std::string& name);
