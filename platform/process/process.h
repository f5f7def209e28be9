// Other programs run from ours: the sysop's command shell on the local
// terminal, in the middle of a session.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The sysop's command shell: the environment variable COMSPEC when it is
// set and not empty, else SHELL, else /bin/sh.
std::string CommandShellPath();

struct ProgramRun {
  // 0 when the program ran; otherwise why it could not be started, as a DOS
  // result code (2 not found, 5 access denied, 8 not enough memory, ...),
  // or -1 when there is no local terminal to run it on.
  int startError = 0;
  // The program's exit code when it ran (128 + n when signal n ended it).
  int exitStatus = 0;
};

// Runs the program, without arguments, on the local terminal (the local
// keyboard's, which becomes its standard input, output and error) and
// returns when it ends. A name without a slash is looked up on PATH.
//
// For the program, the screen's frame is shown and the terminal handed
// over in its own state (colours reset, cursor shown, cooked mode as it was
// before our raw mode), and the program gets the signal dispositions that
// we were started with. While it runs, SIGINT and SIGQUIT are ignored here,
// as system() does, so that the sysop's Ctrl-C reaches only the program.
// Afterwards the terminal is in the mode it had before (whatever the
// program left), raw again when it was raw, and the next flush of the
// console repaints the whole screen.
//
// Nothing is run when there is no local keyboard terminal (a headless door,
// or a keyboard that is the caller's line): startError is then -1.
ProgramRun RunOnLocalTerminal(const std::string& program);

// The memory this process holds now (its resident set) in bytes, 0 when it
// cannot be told.
int64_t ProcessMemoryBytes();

// The cores this process may run on (its CPU affinity, which a container
// or taskset may narrow), at least 1.
int UsableCores();

}  // namespace platform
