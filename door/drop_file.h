// The BBS's drop file: the caller and the line, in the DOOR.SYS, the
// DORINFO or the DOOR32.SYS layout.
#pragma once

#include <string>

enum class DropLayout { kDoorSys, kDorInfo, kDoor32 };

// The layout named by the file's base name: DOOR32.SYS for the name DOOR32
// (in any case), DORINFO for a name beginning with DOR, DOOR.SYS for one
// beginning with DOOR, DORINFO for any other.
DropLayout ChooseDropLayout(const std::string& path);

// Both return kDoorContinue when the session may go on, or the exit code
// the program must end with (the message has been written).
constexpr int kDoorContinue = -1;

// Checks that the file opens ("Cannot find", the system's reason in the
// sysop's log, and exit code 1 when not) and reads it.
[[nodiscard]] int LoadDropFile(const std::string& path);

// Reads the layout's lines into the session. A line missing where a number
// is expected, a read error, or a port (DOOR.SYS) or baud (DORINFO) text
// that does not start with a digit, or a DOOR32.SYS comm type other than
// 0, 1 or 2: "Error reading <path>.", a line in the sysop's log, and the
// start-up error code (kExitStartupError).
//
// DOOR32.SYS: 1 comm type (0 local, 1 serial, 2 telnet), 2 the descriptor
// of the line the door inherits, 3 baud, 4 BBS id, 5 user record, 6 real
// name, 7 handle (the caller's name; the real name when empty), 8 security,
// 9 minutes left, 10 emulation (0 plain, 1 and up ANSI), 11 node (not used).
// A remote call takes ComPort 1 (for the messages), a page length of 24,
// and 38400 when the baud is 0 or less, for the status bar.
//
// Speeds in all three layouts: a speed of 0, a negative one or a blank line
// (what BBSes write for a telnet caller) means the line has no speed to
// keep pace with: Unpaced is set or BaudRate is 0 or less, and DoorWrite
// sends at the line's own speed.
[[nodiscard]] int ReadDropFile(DropLayout layout, const std::string& path);
