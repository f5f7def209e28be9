// A fresh screen kit state and door kit state, in use for as long as the
// object lives: a test's own session, nothing left from the test before.
#pragma once

#include "door/door_context.h"
#include "door/sysop_keys.h"
#include "screenkit/kit_context.h"

class FreshDoorState {
 public:
  FreshDoorState() {
    UseKit(&kit_);
    door_.sysopKey = DoorSysopKey;  // the sysop keys act, as in the door
    UseDoor(&door_);
  }
  ~FreshDoorState() {
    UseDoor(nullptr);
    UseKit(nullptr);
  }
  FreshDoorState(const FreshDoorState&) = delete;
  FreshDoorState& operator=(const FreshDoorState&) = delete;

 private:
  KitContext kit_;
  DoorContext door_;
};
