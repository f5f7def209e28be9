/*
 * Keeps one pointer to the program's door state; lookups go through CurrentDoor, which aborts
 * while none is set.
 */
#include "door/door_context.h"

#include <cstdio>
#include <cstdlib>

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
