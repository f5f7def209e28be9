// How the door ends: its exit codes, as the BBS that ran it sees them, and
// the way out from deep inside a session for the faults that leave no way
// on (a programming error).
#pragma once

// The exit codes. Each is documented for the sysop (frothwit --help and
// the manual page), so a BBS's door menu or a script can act on them.
constexpr int kExitNormal = 0;        // the call ended as the caller or the sysop chose; also /H
constexpr int kExitStartupError = 1;  // something the sysop must fix; FROTHWIT.LOG says what
constexpr int kExitCarrierLost = 2;   // the caller hung up (also SIGHUP), at start or during the call
constexpr int kExitTimeOut = 3;       // the caller's time ran out, or five idle minutes
constexpr int kExitSignal = 4;        // SIGTERM or SIGINT ended the call
constexpr int kExitNotSaved = 5;  // the caller's game could not be saved; FROTHWIT.LOG (or stderr) says why

// Why the session ended, as one of the exit codes above, read from the
// session when play stops; a lost carrier, a time-out and a signal are
// written to the sysop's log.
int DoorEndCode();

// Shows what is pending on the local console, gives the terminal back as it
// was found and ends the process with the code.
[[noreturn]] void DoorFatalExit(int code);
