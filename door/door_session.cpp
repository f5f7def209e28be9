/*
 * Holds the pointer to the door state in use and fills a fresh session record. UseDoor must come
 * first, because DoorInitSession reaches the record through CurrentDoor.
 */
#include "door/door_session.h"

#include <cstdio>
#include <cstdlib>

#include "door/caller_input.h"
#include "door/caller_output.h"
#include "door/door_context.h"
#include "door/fossil_link.h"
#include "door/input_watch.h"

namespace {

DoorContext* g_door = nullptr;

}  // namespace

void UseDoor(DoorContext* door) { g_door = door; }

DoorContext& CurrentDoor() {
  if (!g_door) {
    std::fputs("door kit used before the program set up its state (UseDoor)\n", stderr);
    std::abort();
  }
  return *g_door;
}

DoorSessionRec& DoorSession() { return CurrentDoor().DoorSession; }

// PC colours swap red and blue against ANSI: 1 (blue) is 34, 4 (red) is 31. The "0;" of colours
// 0-7 ends bold but also resets the background, so a background sequence has to follow it.
const char* const kAnsiForeTable[16] = {
    "\033[0;30m", "\033[0;34m", "\033[0;32m", "\033[0;36m", "\033[0;31m", "\033[0;35m",
    "\033[0;33m", "\033[0;37m", "\033[1;30m", "\033[1;34m", "\033[1;32m", "\033[1;36m",
    "\033[1;31m", "\033[1;35m", "\033[1;33m", "\033[1;37m",
};

const char* const kAnsiBackTable[8] = {
    "\033[40m", "\033[44m", "\033[42m", "\033[46m", "\033[41m", "\033[45m", "\033[43m", "\033[47m",
};

void DoorInitSession() {
  // Replaces the whole record, so it must precede the fields filled below.
  DoorSession() = DoorSessionRec{};
  std::string date;
  GetClockTexts(DoorSession().StartTime, date);
  for (int color = 0; color < 16; ++color) DoorSession().AnsiFore[color] = kAnsiForeTable[color];
  for (int color = 0; color < 8; ++color) DoorSession().AnsiBack[color] = kAnsiBackTable[color];
  ResetCallerInput();
  ResetCallerOutput();
  FossilUseLineSwitches();  // with /STDIO the local output goes nowhere
}
