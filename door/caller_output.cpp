#include "door/caller_output.h"

#include <string>

#include "door/caller_charset.h"
#include "door/door_context.h"
#include "door/door_session.h"
#include "platform/line/caller_line.h"

int SendCallerText(std::string_view door) {
  g_lineBytes.clear();
  int seen = ConvertForCaller(g_output, DoorSession.Charset, door, g_lineBytes);
  platform::LineTransmitBytes(g_lineBytes, seen);
  return seen;
}

void SetCallerTextUtf8(bool utf8) { CurrentDoor().callerOutput.passUtf8 = utf8; }

void ResetCallerOutput() { CurrentDoor().callerOutput = CallerOutputState{}; }
