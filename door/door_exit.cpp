/*
 * Ends a session in one of two ways: by turning the state left when play stops into an exit code
 * with a log line, or by restoring the terminal and leaving the process at once. The first
 * matching cause wins, so a caller who hung up with no minutes left counts as carrier lost.
 */
#include "door/door_exit.h"

#include <csignal>
#include <cstdlib>
#include <string>

#include "common/sysop_log.h"
#include "door/door_session.h"
#include "door/fossil_link.h"
#include "door/startup_log.h"
#include "platform/terminal/console.h"
#include "platform/terminal/terminal.h"

namespace {

constexpr int kIdleLogoffMinutes = 5;

}  // namespace

int DoorEndCode() {
  int signal = platform::TerminationSignal();
  // Local mode has no carrier to lose, so only SIGHUP counts as a hang-up there.
  if (signal == SIGHUP || (!DoorSession().LocalMode && !CarrierDetected())) {
    // A line that failed has told its own reason; it ends as a hang-up.
    if (signal != SIGHUP && FossilLineStalled()) {
      common::LogSysop("carrier lost: " + DoorSession().UserName +
                       " took no output for a minute (a stalled caller) and was put out");
    } else if (signal == SIGHUP || !FossilLineFailed()) {
      common::LogSysop("carrier lost: " + DoorSession().UserName + " hung up during the call");
    }
    return kExitCarrierLost;
  }
  if (signal != 0) {
    common::LogSysopF("the call of %s ended by signal %d (%s)", DoorSession().UserName.c_str(), signal,
                      signal == SIGTERM  ? "SIGTERM"
                      : signal == SIGINT ? "SIGINT"
                                         : "a termination signal");
    return kExitSignal;
  }
  if (DoorSession().TimeLeft < 1) {
    common::LogSysop("time limit reached: " + DoorSession().UserName + " was put out of the door");
    return kExitTimeOut;
  }
  // IdleMinutes of 4 still ends as a normal exit; 5 is a time-out.
  if (DoorSession().IdleMinutes >= kIdleLogoffMinutes) {
    common::LogSysop("inactivity: " + DoorSession().UserName +
                     " typed nothing for five minutes and was put out");
    return kExitTimeOut;
  }
  return kExitNormal;
}

// std::exit does not unwind the stack, so destructors of the callers' local objects never run.
void DoorFatalExit(int code) {
  platform::FlushConsole();
  platform::ShutdownConsole();
  platform::LeaveRawMode();
  FlushUnloggedLines();
  std::exit(code);
}
