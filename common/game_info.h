// GAMEINFO.FW: the date (MM/DD/YYYY) on which the last door session ended.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* kGameInfoFileName = "GAMEINFO.FW";

// The file's first line; "00/00/0000" when the file cannot be opened, an
// empty text when it is empty. Neither matches any month.
std::string ReadGameInfo(std::string_view path = kGameInfoFileName);

// Replaces the file with `date` and CR LF in one step; returns the DOS code
// (after a failure the old file stays).
[[nodiscard]] int WriteGameInfo(std::string_view date, std::string_view path = kGameInfoFileName);
