// The BBS's drop file: the caller and the line, in the DOOR.SYS or the
// DORINFO layout.
#pragma once

#include <string>

enum class DropLayout { kDoorSys, kDorInfo };

// The layout named by the file's base name: DORINFO for a name beginning
// with DOR, DOOR.SYS for one beginning with DOOR, DORINFO for any other.
DropLayout ChooseDropLayout(const std::string& path);

// Both return kDoorContinue when the session may go on, or the exit code
// the program must end with (the message has been written).
constexpr int kDoorContinue = -1;

// Checks that the file opens ("Cannot find" and exit code 1 when not) and
// reads it.
int LoadDropFile(const std::string& path);

// Reads the layout's lines into the session. A line missing where a number
// is expected, a read error, or a port (DOOR.SYS) or baud (DORINFO) text
// that does not start with a digit: "Error reading <path>." and exit code 0.
int ReadDropFile(DropLayout layout, const std::string& path);

// The Turbo Pascal Val of a whole number: 0 when the whole text is a
// number, else the 1-based position of the first character that is not
// part of one. `value` holds the number read up to there.
int ValNumber(const std::string& text, int64_t& value);
