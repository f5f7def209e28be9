#include "door/door_exit.h"

#include <cstdlib>

#include "platform/console.h"
#include "platform/terminal.h"

void DoorFatalExit(int code) {
  platform::FlushConsole();
  platform::ShutdownConsole();
  platform::LeaveRawMode();
  std::exit(code);
}
