// Tossing: every league packet the mailer has put in the inbound is taken
// in. A hub checks each member's standings and, when any counted, writes
// its table and sends the signed table to every member; a board checks the
// hub's table and writes its league bulletins. A packet that counted, or
// was genuine but not newer than what is kept, goes to league/done; a
// packet that fails (too large, malformed, unknown sender, a board claiming
// another's address, a bad signature, a month in the future, addressed to
// another) goes to league/bad, with a log line naming the file and why,
// and nothing of it counts.
#pragma once

#include <string>
#include <string_view>

namespace common {

struct TossResult {
  int counted = 0;        // packets that changed the league
  int notNewer = 0;       // genuine, but what is kept is as new or newer
  int refused = 0;        // moved to league/bad
  int tablesSent = 0;     // a hub's tables queued for members
  bool doneMade = false;  // league/done and league/bad are there
  bool badMade = false;
};

// Tosses the inbound of the league in `dir`. False with `problem` when it
// cannot begin (no configuration, no key, the league lock not taken) or
// the hub's record cannot be written; each packet's fate is in the log.
bool TossLeague(std::string_view dir, TossResult& result, std::string& problem);

// The month ("YYYY-MM") the clock stands in, and the latest month a packet
// may be for: the next one on the last day of a month, since boards and
// hubs keep their own time zones.
std::string LeagueMonthNow();
std::string LatestLeagueMonth();

}  // namespace common
