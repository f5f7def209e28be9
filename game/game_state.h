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
  PlayerRec Player;              // RecordNo 0: there is no current player
  bool PlayerIsNew = false;      // not in PLAYERS.DAT yet: the first save adds it
  bool SaveFailureTold = false;  // the caller has been told the last save failed
  QuestionRec Question;
  std::string Choice;   // the menu choice, one upper-case character
  bool League = false;  // the door directory has a board's league (LEAGUE.CFG)
};

// The game's state for the run in progress. frothwit's main creates one
// and hands it to UseGame (nullptr: none) before the game starts; each test
// fixture makes a fresh one. Using the game's state with none in use is a
// programming error and stops the program with a message.
void UseGame(GameStateRec* game);
GameStateRec& Game();

// Everything back to the start of a run (files closed).
void ResetGameState();

// Writes the current player to PLAYERS.DAT where its record is now (records
// move when the sysop deletes a player in the utility); a new player's first
// save looks for its name once more and otherwise adds it after the last
// record, under the file's lock (so two nodes adding the same name, or any
// two players, never share or duplicate a record). No current player:
// nothing happens. A player deleted meanwhile stays deleted (the session is
// no longer saved); a failed save or a full file is logged and the caller is
// told once.
void SaveCurrentPlayer();

// The caller's notice that PLAYERS.DAT has no room for another player.
void TellPlayerFileFull();
