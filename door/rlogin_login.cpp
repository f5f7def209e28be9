/*
 * Fills the door session for a caller who comes by rlogin, in two steps around the handshake.
 * PrepareRloginSession puts defaults into the shared session, then TakeRloginCaller replaces the
 * name, the graphics flag and, where the client gave one, the speed. In the other order the
 * default speed would overwrite the client's.
 */
#include "door/rlogin_login.h"

#include <string>
#include <string_view>

#include "common/ascii_text.h"
#include "common/sysop_log.h"
#include "door/command_line.h"
#include "door/door_context.h"
#include "door/door_session.h"
#include "door/drop_file.h"
#include "door/fossil_link.h"
#include "platform/line/caller_line.h"

namespace {

constexpr int16_t kMinutesWithoutBbs = 60;
constexpr int32_t kSpeedShownWithoutOne = 38400;

// Terminal types that take no ANSI sequences, as terminfo names them.
constexpr std::string_view kPlainTerminals[] = {"dumb", "tty", "glasstty", "teletype", "unknown", "ascii"};

std::string Lower(std::string_view text) { return common::AsciiLower(text); }

// The whole type must match, in any case: "DUMB" is plain, while "dumb-color" or an empty type
// counts as ANSI.
bool TakesAnsi(std::string_view terminal) {
  std::string type = Lower(terminal);
  for (std::string_view plain : kPlainTerminals) {
    if (type == plain) return false;
  }
  return true;
}

}  // namespace

bool RloginCall() { return FossilLineSwitchGiven() && FossilChosenLine() == CallerLine::kRlogin; }

void PrepareRloginSession() {
  DoorSession().LocalMode = false;
  DoorSession().ComPort = 1;
  DoorSession().BaudRate = kSpeedShownWithoutOne;
  DoorSession().Unpaced = true;
  DoorSession().PageLength = PageLengthOfLines(0);
  CurrentDoor().rloginRowsSeen = 0;
  if (DoorSession().TimeLeft == 0) DoorSession().TimeLeft = kMinutesWithoutBbs;
}

bool TakeRloginCaller() {
  const platform::RloginCaller& caller = platform::CurrentRloginCaller();
  std::string name = DropCallerName(caller.serverUser);
  // An empty name gives npos just as one of blanks does; the session is still untouched on this
  // return.
  if (name.find_first_not_of(' ') == std::string::npos) {
    common::LogSysop("the rlogin client's user name is blank (\"" + caller.serverUser +
                     "\" without its control characters): the call is ended");
    return false;
  }
  DoorSession().UserName = name;
  DoorSession().Graphics = TakesAnsi(caller.terminal) ? 1 : 0;
  // A speed of 0 or less keeps the 38400 set before the handshake.
  if (caller.speed > 0) DoorSession().BaudRate = caller.speed;
  return true;
}
