// The local stand-in for the caller's line: there is no serial line behind
// it yet, so a session that names a real port finds no driver.
#include "door/fossil_link.h"

#include <string>

#include "door/door_console.h"
#include "door/door_session.h"
#include "screenkit/tones.h"

bool FossilInit(int16_t port) {
  if (!DoorSession.FossilEnabled) return true;
  DoorStatusLine(" Error initializing comport #" + std::to_string(port) + ".");
  Beep();
  return false;
}

void FossilDeinit(int16_t /*port*/) {
  if (DoorSession.FossilEnabled) DoorStatusLine(" Fossil de-initialized.");
}

void FossilSetBaud(int16_t /*port*/, int32_t /*rate*/) {}

bool CarrierDetected() { return DoorSession.LocalMode; }

void FossilReadChar(uint8_t& /*keyCell*/) {
  if (!CarrierDetected()) DoorSession.EndRequest = true;
}

void FossilTransmit(uint8_t /*ch*/) {}
