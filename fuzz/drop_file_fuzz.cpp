// The three drop file layouts (the first byte chooses which).
#include "door/door_console.h"
#include "door/door_context.h"
#include "door/door_session.h"
#include "door/door_start.h"
#include "door/drop_file.h"
#include "fuzz_support.h"
#include "platform/terminal/console.h"
#include "screenkit/kit_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The door's state, as the program's main makes it.
  static KitContext kit;
  static DoorContext door;
  UseKit(&kit);
  UseDoor(&door);
  static const char* const kNames[] = {"DOOR.SYS", "DORINFO1.DEF", "DOOR32.SYS"};
  const char* name = kNames[data[0] % 3];
  fuzz::PutFile(name, fuzz::AsText(data + 1, size - 1));
  platform::SetConsoleSink(platform::ConsoleSink::kNowhere);
  std::string console;
  DoorCaptureConsole(&console);
  DoorInitSession();
  static_cast<void>(ReadDropFile(ChooseDropLayout(name), name));  // only a crash or a hang counts here
  DoorCaptureConsole(nullptr);
  for (char c : DoorSession().UserName) {
    unsigned char byte = static_cast<unsigned char>(c);
    fuzz::Require(byte >= 32 && byte != 127 && byte != 155 && byte != 255, "no control in a name");
  }
  fuzz::Require(DoorSession().UserName.size() <= 34, "name cut");
  return 0;
}
