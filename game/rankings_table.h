// The "Top Belchers" list: the ten players with the highest score, kept
// sorted while the player file is read once, and the two bulletin texts
// (plain and ANSI) made from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/player_scan.h"  // RankPercent

struct RankEntry {
  std::string Name;
  int32_t Score = 0;
  int16_t Beers = 0;  // the player's TotalBeers taken as 16 bits
};

constexpr int kRankedPlayers = 10;

struct RankingTable {
  // Entries 0..9 are the list, highest first; entry 10 is the spare one a
  // new player is put into before it bubbles up.
  RankEntry Entries[kRankedPlayers + 1];
};

// Ten "Waiting" entries with score 0 and beers 0.
void StartRanking(RankingTable& table);

// Offers one player to the list. Only a strictly higher score moves a player
// up, so on equal scores the one offered first stays above.
void OfferToRanking(RankingTable& table, std::string_view name, int32_t score, int32_t totalBeers);

// Complete file contents, CR LF line ends; the ANSI one ends without a line end.
std::string AsciiBulletinText(const RankingTable& table, std::string_view productLine);
std::string AnsiBulletinText(const RankingTable& table, std::string_view productLine);
