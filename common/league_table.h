// What a hub keeps of its members' standings, and the league table made
// from it. Only a board's best kLeagueTopPlayers players can reach the
// table, so that is all the hub keeps of each board and month, with the
// serial of the packet they came from: a packet whose serial is not above
// the kept one (a replay, an older packet, a second copy) changes nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/league_config.h"
#include "common/league_packet.h"

namespace common {

struct BoardMonth {
  int64_t serial = 0;
  int32_t players = 0;             // players in the standings
  std::vector<LeaguePlayer> best;  // its best, highest score first
};

struct HubRecord {
  // month ("YYYY-MM") -> board address text -> what was kept
  std::map<std::string, std::map<std::string, BoardMonth>> months;
};

// league/standings.json of `dir`; a missing file is an empty record.
std::string HubRecordPath(std::string_view dir);
bool ReadHubRecord(std::string_view dir, HubRecord& record, std::string& problem);
// Written whole in one rename; months before `oldestKept` are dropped.
int WriteHubRecord(std::string_view dir, const HubRecord& record, std::string_view oldestKept);

enum class Offered { kCounted, kNotNewer };
// What the hub keeps of a packet: its serial, its count of players and its
// best players.
BoardMonth SummariseStandings(const StandingsPacket& packet);
// Takes a board's standings for the month unless a packet of the same or a
// higher serial was kept already.
Offered OfferStandings(HubRecord& record, const std::string& month, const FtnAddress& board,
                       BoardMonth summary);
Offered OfferStandings(HubRecord& record, const StandingsPacket& packet);

// The table of one month: the boards that sent standings for it, ranked by
// the sum of their best kLeagueBestOfBoard scores, and the best
// kLeagueTopPlayers players of them all. Board names are the members'
// names on the hub, never what a packet calls itself.
LeagueTable BuildLeagueTable(const HubRecord& record, const LeagueConfig& config, const std::string& month,
                             int64_t serial);

// Players ordered for a table: score, then fewer beers, then name.
bool PlayerRanksAbove(const LeaguePlayer& a, const LeaguePlayer& b);

}  // namespace common
