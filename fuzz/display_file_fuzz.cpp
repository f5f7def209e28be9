// Display files as the door shows them to a caller (plain or ANSI, the
// colour bytes 225-254, page breaks, pauses answered by keys typed ahead),
// and what they leave on the local screen.
#include "door/display_file.h"
#include "door/door_console.h"
#include "door/door_context.h"
#include "door/door_session.h"
#include "door/door_start.h"
#include "fuzz_support.h"
#include "platform/process/clock.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/kit_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The door's state, as the program's main makes it.
  static KitContext kit;
  static DoorContext door;
  UseKit(&kit);
  UseDoor(&door);
  const uint8_t flags = data[0];
  fuzz::PutFile("SHOW.ANS", fuzz::AsText(data + 1, size - 1));
  platform::UseSimulatedClock(2024, 3, 15, 10, 0, 30);
  platform::SetConsoleSink(platform::ConsoleSink::kNowhere);
  platform::SetKeyboardDescriptor(-1);
  platform::ClearScriptedKeys();
  platform::FlushKeys();
  // Enough keys for every pause a file of this size can make.
  platform::PushKeys(std::string(size + 16, (flags & 4) ? 's' : ' '));
  platform::ResetScreen();
  platform::ResetAnsiParser();
  std::string console;
  DoorCaptureConsole(&console);
  DoorInitSession();
  DoorSession().LocalMode = true;
  DoorSession().Graphics = flags & 1;
  DoorSession().PageLength = static_cast<uint8_t>(2 + (flags >> 3));
  DoorShowFile("SHOW.ANS", (flags & 2) != 0);
  DoorCaptureConsole(nullptr);
  platform::ClearScriptedKeys();
  platform::FlushKeys();
  const platform::ScreenState& screen = platform::Screen();
  fuzz::Require(
      screen.cursorCol >= 0 && screen.cursorCol < 80 && screen.cursorRow >= 0 && screen.cursorRow < 25,
      "cursor on the screen");
  return 0;
}
