// Ending the program from deep inside a session, for the faults that leave
// no way on (a programming error).
#pragma once

// Shows what is pending on the local console, gives the terminal back as it
// was found and ends the process with the code.
[[noreturn]] void DoorFatalExit(int code);
