// fw_util: the sysop's full-screen utility for the configuration, the
// question bank and the player file, run in the door's directory.
#include "editor/editor_main_menu.h"
#include "platform/terminal/console.h"
#include "platform/terminal/terminal.h"
#include "screenkit/help_system.h"
#include "screenkit/kit_context.h"

int main() {
  platform::EnterRawMode();
  platform::BracketedPasteOn();  // a paste is typed into a field, never taken for keys
  platform::InstallTerminationHandlers();
  platform::InitConsole();
  KitContext kit;
  kit.helpKey = HelpSystem;
  UseKit(&kit);
  InitKit();
  int code = RunEditor();
  platform::ShutdownConsole();
  platform::BracketedPasteOff();
  platform::LeaveRawMode();
  return code;
}
