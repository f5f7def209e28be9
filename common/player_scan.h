// Whole passes over PLAYERS.DAT: every player read in file order with a few
// large reads, and the monthly clearing of the score counters done under the
// file's lock. Both are linear and hold only a block of records at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "common/record_file.h"

// Calls `visit` for players 1 .. count - 1 in file order until it returns
// false. Stops at the first read error and returns its code (the players
// read before it have been visited); 0 otherwise.
[[nodiscard]] int ScanPlayers(const PlayerFile& f, const std::function<bool(const PlayerRec&)>& visit);

// The same pass for the rankings: each player's Name, Score and TotalBeers
// read in place from the record's bytes, nothing else decoded.
[[nodiscard]] int ScanPlayerScores(
    const PlayerFile& f,
    const std::function<void(std::string_view name, int32_t score, int32_t totalBeers)>& visit);

// The first player 1 .. count - 1 whose Name is exactly `name` (letter case
// counts) into `found`; false when there is none or the file cannot be read
// up to it.
bool FindPlayerByName(const PlayerFile& f, std::string_view name, PlayerRec& found);
// The same, giving the position the player was found at (0 for none): the
// record's own RecordNo may be wrong in a damaged file.
int32_t FindPlayerPosition(const PlayerFile& f, std::string_view name, PlayerRec& found);

// Sets BeersToday, Score, TotalBeers and RightInARow to 0 in players
// 1 .. count - 1, leaving every other byte as it was, while holding the
// whole-file lock. A failed read or write stops it there (the records after
// it keep their values) and its code is returned.
[[nodiscard]] int ClearMonthlyCounters(PlayerFile& f);

// The same four fields cleared in one record in memory.
void ClearMonthlyCounters(PlayerRec& player);

// The player's share of right answers in whole percent, truncated toward
// zero, as the rankings show it (beers as the 16 bits they list); 0 when
// score and beers add up to 0.
int64_t RankPercent(int32_t score, int16_t beers);
