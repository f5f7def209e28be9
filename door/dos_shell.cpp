#include "door/dos_shell.h"

#include <algorithm>

#include "door/door_console.h"
#include "door/door_context.h"
#include "door/door_session.h"
#include "door/node_console.h"
#include "door/status_bar.h"
#include "platform/process/process.h"
#include "screenkit/screen_primitives.h"

const char* const kSwapLocation = "in memory";

namespace {}  // namespace

bool SwapAllocate() {
  DoorContext& door = CurrentDoor();
  if (door.swapHeld) return false;
  door.SwapSize = static_cast<int32_t>(std::min<int64_t>(platform::ProcessMemoryBytes(), INT32_MAX));
  door.swapHeld = true;
  return true;
}

uint16_t SwapExec(const std::string& program) {
  // A sysop watching through fw_node gets the shell on that terminal.
  if (NodeConsoleWatched()) return RunShellOnWatcher();
  platform::ProgramRun run = platform::RunOnLocalTerminal(program);
  if (run.startError < 0) return 1;
  return static_cast<uint16_t>(run.startError);
}

void SwapRelease() { CurrentDoor().swapHeld = false; }

void DosShell() {
  NodeActivityScope activity("sysop's shell");
  SaveWindow(1, 1, 80, 24);
  DoorLocalWrite("\033[0m");
  if (SwapAllocate()) {
    ClearLocalScreen();
    DoorLocalWriteLn("Allocated " + std::to_string(CurrentDoor().SwapSize) + " bytes " + kSwapLocation);
    DoorLocalWriteLn("Type EXIT to return from DOS shell.");
    uint16_t status = SwapExec(platform::CommandShellPath());
    DoorLocalWriteLn("Exec status: " + std::to_string(status));
    SwapRelease();
  } else {
    DoorLocalWriteLn("Unable to allocate swap space");
  }
  RestoreWindow(1, 1, 80, 24);
  // Only rows 1-24 were kept: the bar on row 25 (or rows 24-25) comes back
  // now rather than at the next minute.
  DrawStatusBar(DoorSession().StatusBarType);
}
