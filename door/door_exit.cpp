#include "door/door_exit.h"

#include <cstdlib>

#include "platform/terminal/console.h"
#include "platform/terminal/terminal.h"

void DoorFatalExit(int code) {
  platform::FlushConsole();
  platform::ShutdownConsole();
  platform::LeaveRawMode();
  std::exit(code);
}
