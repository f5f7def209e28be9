// The monthly competition: the first session of a new month that reaches
// play keeps last month's bulletins as OLDSCORE.ASC / OLDSCORE.ANS and sets
// every player's monthly counters back to 0 (when MonthlyReset is on).
//
// GAMEINFO.FW names the month whose change has been dealt with. Only the
// check at play start moves it into a new month, in the same step as the
// reset and under PLAYERS.DAT's whole-file lock, so every month change is
// reset exactly once however many nodes start at the same moment. The stamp
// at the end of a session only renews the date within the month it already
// names: a session that never reached play (a newcomer who declined), or one
// that ran across the end of the month, leaves a new month's change to the
// next session that reaches play. With MonthlyReset off every session end
// stamps today's date, as nothing depends on it.
#pragma once

#include <string_view>

inline constexpr const char* kOldAsciiScores = "OLDSCORE.ASC";
inline constexpr const char* kOldAnsiScores = "OLDSCORE.ANS";

// True when the first two characters (the month) of both dates are equal.
bool SameMonth(std::string_view stamp, std::string_view today);

// At play start, once per session, after the player is found or created.
void CheckNewMonth();

// Copies the bulletins to the OLDSCORE files and clears BeersToday, Score,
// TotalBeers and RightInARow of every player, the current one in memory too.
void MonthlyResetScores();

// The last step of a session, after the data files are closed.
void StampGameInfo();
