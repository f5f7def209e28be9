// The player list: PLAYERS.DAT as a scrolling list of 16 rows, worked on
// record by record (the question list's machine, without find and shuffle).
#pragma once

#include <cstdint>
#include <string>

#include "common/records.h"

// The main menu's "P Player(s)" entry; returns on Esc.
void PlayerBrowser();

// Redraws the 16 rows of the current window.
void DrawPlayerRows();

// The row of a player at position p, and of an empty position p.
std::string PlayerRowText(int32_t p, const PlayerRec& player);
std::string EmptyPlayerRowText(int32_t p);
