#include "door/caller_output.h"

#include <string>

#include "door/caller_charset.h"
#include "door/door_context.h"
#include "door/door_session.h"
#include "platform/line/caller_line.h"

int SendCallerText(std::string_view door) {
  DoorContext& kit = CurrentDoor();
  kit.callerLineBytes.clear();
  int seen = ConvertForCaller(kit.callerOutput, kit.DoorSession.Charset, door, kit.callerLineBytes);
  platform::LineTransmitBytes(kit.callerLineBytes, seen);
  return seen;
}

void SetCallerTextUtf8(bool utf8) { CurrentDoor().callerOutput.passUtf8 = utf8; }

void ResetCallerOutput() { CurrentDoor().callerOutput = CallerOutputState{}; }
