// League packets: the standings a board sends its hub and the league table
// the hub sends back. A packet is one header line and a JSON body:
//
//   FWLEAGUE 1 standings 21:1/101 <base64 Ed25519 signature of the body>
//   {"version":1,"kind":"standings",...}
//
// The header names the sender, so the receiver knows whose key the
// signature must verify under before it reads the body at all; the body
// repeats kind and sender and every field of it is checked. docs/league.md
// describes the format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/league_address.h"
#include "common/league_keys.h"

namespace common {

inline constexpr int kLeagueFormatVersion = 1;
// No packet is read beyond this: 32767 players with the longest names fit.
inline constexpr int64_t kLeaguePacketLimit = 8 * 1024 * 1024;
inline constexpr int kLeagueTopPlayers = 25;      // players in the league table
inline constexpr int kLeagueBestOfBoard = 5;      // a board's players counted for its rank
inline constexpr int kLeaguePlayerLimit = 32767;  // players in one board's standings
inline constexpr int kLeagueBoardLimit = 32767;   // boards in one table
inline constexpr const char* kLeaguePacketExtension = ".fwl";

enum class PacketKind { kStandings, kTable };

struct LeaguePlayer {
  std::string name;  // CP437 as stored
  int32_t score = 0;
  int16_t beers = 0;  // TotalBeers as the rankings list it
};

struct StandingsPacket {
  FtnAddress from;
  FtnAddress to;
  std::string month;                  // "YYYY-MM"
  int64_t serial = 0;                 // grows with every packet of the board; newest wins
  std::vector<LeaguePlayer> players;  // highest score first
};

struct TablePlayer {
  LeaguePlayer player;
  FtnAddress board;
};

struct TableBoard {
  FtnAddress address;
  std::string name;
  int64_t bestFive = 0;  // the sum of its best players' scores
  int32_t players = 0;   // players in its standings
};

struct LeagueTable {
  FtnAddress from;
  std::string league;  // the league's name
  std::string month;
  int64_t serial = 0;
  std::vector<TablePlayer> players;  // the top players, best first
  std::vector<TableBoard> boards;    // every board, best first
};

// A packet's header and where its body starts.
struct PacketEnvelope {
  PacketKind kind = PacketKind::kStandings;
  FtnAddress from;
  std::string signature;
  std::string_view body;  // into the bytes given to OpenPacket
};

// The header of `bytes`; false with `problem` when it is not a league
// packet of a version this program reads.
bool OpenPacket(std::string_view bytes, PacketEnvelope& envelope, std::string& problem);

// The body of a verified packet, every field checked; false with `problem`.
bool ParseStandings(const PacketEnvelope& envelope, StandingsPacket& packet, std::string& problem);
bool ParseTable(const PacketEnvelope& envelope, LeagueTable& table, std::string& problem);

// Complete signed packets.
std::string MakeStandingsPacket(const StandingsPacket& packet, const LeagueKeyPair& keys);
std::string MakeTablePacket(const LeagueTable& table, const LeagueKeyPair& keys);

// "YYYY-MM" with a month 01..12 and a year 1980..9999.
bool ValidLeagueMonth(std::string_view month);
// The month after / before one.
std::string NextLeagueMonth(std::string_view month);
std::string PreviousLeagueMonth(std::string_view month);

}  // namespace common
