// The league bulletins a board shows its callers: LEAGUE.ASC and
// LEAGUE.ANS, in the style of the door's rankings bulletins, with the top
// players of the league and their boards and the boards ranked by their
// best players; last month's league stays as LEAGUE-LAST.ASC/.ANS. Every
// name comes from another board, so each is listed without control
// characters, as the rankings list the door's own players.
#pragma once

#include <string>
#include <string_view>

#include "common/league_packet.h"

namespace common {

inline constexpr const char* kLeagueAsciiBulletin = "LEAGUE.ASC";
inline constexpr const char* kLeagueAnsiBulletin = "LEAGUE.ANS";
inline constexpr const char* kLeagueLastAsciiBulletin = "LEAGUE-LAST.ASC";
inline constexpr const char* kLeagueLastAnsiBulletin = "LEAGUE-LAST.ANS";
inline constexpr int kLeagueBoardsListed = 25;

// Complete file contents, CR LF line ends, in code page 437. `own` is this
// board: listed below the others with its rank when it is not among the
// first kLeagueBoardsListed. A table with no month ("") says that none has
// arrived yet.
std::string LeagueAsciiText(const LeagueTable& table, const FtnAddress& own);
std::string LeagueAnsiText(const LeagueTable& table, const FtnAddress& own);

// Both bulletins written in `dir` (the last month's pair when `last`), each
// replaced in one rename; false with `problem` naming the file.
bool WriteLeagueBulletins(std::string_view dir, const LeagueTable& table, const FtnAddress& own, bool last,
                          std::string& problem);

// "January 2027" for "2027-01".
std::string LeagueMonthName(std::string_view month);

}  // namespace common
