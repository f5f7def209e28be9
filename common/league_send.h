// Sending a board's standings: this month's players of PLAYERS.DAT (those
// with a score or beers), highest score first, as one signed packet in the
// league's spool directory, listed for the hub in the mailer's outbound. A
// packet the mailer has not sent yet is replaced by the newer one.
#pragma once

#include <string>
#include <string_view>

#include "common/league_outbound.h"

namespace common {

struct SendResult {
  std::string month;
  int players = 0;
  std::string packet;  // the file written
};

// False with `problem` when nothing was queued. `busyWaitMs` is how long
// it waits for the mailer's session with the hub to end (the door, whose
// caller waits for it to exit, waits less than the sysop's command).
bool SendStandings(std::string_view dir, SendResult& result, std::string& problem,
                   int busyWaitMs = kBusyWaitMs);

// The month the standings in `dir` belong to: that of GAMEINFO.FW (the
// door's last session, which the monthly reset follows), else the clock's.
std::string StandingsMonth(std::string_view dir);

}  // namespace common
