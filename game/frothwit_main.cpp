// frothwit: the door program.
#include "game/main_flow.h"
#include "platform/console.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  platform::InstallTerminationHandlers();
  platform::EnterRawMode();
  platform::InitConsole();
  int code = RunFrothwit(argc, argv);
  platform::FlushConsole();
  platform::ShutdownConsole();
  platform::LeaveRawMode();
  return code;
}
