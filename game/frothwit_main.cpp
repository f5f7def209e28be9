// frothwit: the door program.
#include "game/main_flow.h"
#include "platform/terminal/console.h"
#include "platform/terminal/terminal.h"
#include "screenkit/kit_context.h"

int main(int argc, char** argv) {
  KitContext kit;
  UseKit(&kit);
  platform::InstallTerminationHandlers();
  platform::EnterRawMode();
  platform::InitConsole();
  int code = RunFrothwit(argc, argv);
  platform::FlushConsole();
  platform::ShutdownConsole();
  platform::LeaveRawMode();
  return code;
}
