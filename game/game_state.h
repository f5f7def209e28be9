// What the game holds for its one caller: the configuration, the title
// texts, the two open data files, the current player and question, and the
// menu choice.
#pragma once

#include <string>

#include "common/game_config.h"
#include "common/record_file.h"
#include "common/records.h"
#include "frothwit_version.h"

// The product line carries the project's version.
inline constexpr const char* kProductLine = "Frothwit Door Ver " FW_VERSION;

struct GameStateRec {
  GameConfig Config;
  std::string ProductLine;
  std::string NoticeLine;
  PlayerFile Players;
  QuestionFile Questions;
  PlayerRec Player;          // RecordNo 0: there is no current player
  bool PlayerIsNew = false;  // not in PLAYERS.DAT yet: the first save adds it
  QuestionRec Question;
  std::string Choice;  // the menu choice, one upper-case character
};

extern GameStateRec Game;

// Everything back to the start of a run (files closed).
void ResetGameState();

// Writes the current player to PLAYERS.DAT at its RecordNo; a new player's
// first save adds it after the last record, its position chosen under the
// file's lock (so two nodes adding players at once never share a record),
// and RecordNo becomes that position. No current player: nothing happens.
// Errors are not reported.
void SaveCurrentPlayer();
