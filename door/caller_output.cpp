/*
 * Converts the door's text into the caller's bytes and queues them on the line, keeping the
 * conversion state in the current door's context between calls.
 */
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

void SetCallerTextOriginal(std::string_view utf8) {
  CallerOutputState& output = CurrentDoor().callerOutput;
  output.original.assign(utf8);
  output.originalPos = 0;
}

// Also drops an original still set, as it lives in the same state.
void ResetCallerOutput() { CurrentDoor().callerOutput = CallerOutputState{}; }
