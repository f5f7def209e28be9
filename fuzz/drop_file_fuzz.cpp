// Every kind of drop file in the layout table (the first byte chooses which),
// and a sysop's map with the file it describes: after the first byte, the
// map's text, a NUL, and the drop file.
#include "door/door_console.h"
#include "door/door_context.h"
#include "door/door_session.h"
#include "door/door_start.h"
#include "door/drop_file.h"
#include "door/drop_layouts.h"
#include "door/drop_map.h"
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
  std::span<const DropLayoutRow> rows = DropLayoutRows();
  size_t choice = data[0] % (rows.size() + 1);
  std::string_view input = fuzz::AsText(data + 1, size - 1);
  platform::SetConsoleSink(platform::ConsoleSink::kNowhere);
  std::string console;
  DoorCaptureConsole(&console);
  DoorInitSession();
  // Only a crash or a hang counts here.
  if (choice == rows.size()) {
    size_t nul = input.find('\0');
    fuzz::PutFile("DROP.MAP", input.substr(0, nul));
    fuzz::PutFile("MAPPED.DRP", nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1));
    static_cast<void>(ReadMappedDropFile("DROP.MAP", "MAPPED.DRP"));
  } else {
    const DropLayoutRow& row = rows[choice];
    std::string_view pattern = row.pattern;
    size_t star = pattern.find('*');
    std::string name = star == std::string_view::npos ? std::string(pattern)
                                                      : std::string(pattern.substr(0, star)) + "1" +
                                                            std::string(pattern.substr(star + 1));
    fuzz::PutFile(name.c_str(), input);
    if (row.companion != nullptr)
      fuzz::PutFile("DORINFO1.DEF", "BBS\r\nA\r\nB\r\nCOM1\r\n2400\r\n0\r\nX\r\nY\r\nZ\r\n1\r\n1\r\n30\r\n");
    static_cast<void>(ReadDropFile(row.kind, name));
  }
  DoorCaptureConsole(nullptr);
  for (char c : DoorSession().UserName) {
    unsigned char byte = static_cast<unsigned char>(c);
    fuzz::Require(byte >= 32 && byte != 127 && byte != 155 && byte != 255, "no control in a name");
  }
  fuzz::Require(DoorSession().UserName.size() <= 34, "name cut");
  return 0;
}
