// Where the running program's own file is, so that it can find the files
// installed beside it (PREFIX/bin/fw_util finds PREFIX/share/frothwit)
// wherever the installation was put.
#pragma once

#include <string>

namespace platform {

// The directory of the running program's executable; empty when the system
// cannot tell.
std::string ProgramDirectory();

// True when the standard input is a terminal (a person may be asked).
bool StandardInputIsTerminal();
// True when the standard output is a terminal (a screen may be drawn).
bool StandardOutputIsTerminal();

}  // namespace platform
