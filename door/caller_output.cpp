#include "door/caller_output.h"

#include <string>

#include "door/caller_charset.h"
#include "door/door_session.h"
#include "platform/line/caller_line.h"

namespace {

CallerOutputState g_output;
std::string g_lineBytes;  // kept between calls: no allocation per character

}  // namespace

int SendCallerText(std::string_view door) {
  g_lineBytes.clear();
  int seen = ConvertForCaller(g_output, DoorSession.Charset, door, g_lineBytes);
  platform::LineTransmitBytes(g_lineBytes, seen);
  return seen;
}

void SetCallerTextUtf8(bool utf8) { g_output.passUtf8 = utf8; }

void ResetCallerOutput() { g_output = CallerOutputState{}; }
