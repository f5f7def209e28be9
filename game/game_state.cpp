/*
 * Keeps the pointer through which the game reaches its state, and turns the outcome of a player
 * save into log lines, caller notices and flags. Two fields of that state steer later saves:
 * RecordNo decides whether a save is tried at all, SaveFailureTold whether the caller hears of a
 * failure.
 */
#include "game/game_state.h"

#include <cstdio>
#include <cstdlib>

#include "common/player_save.h"
#include "common/sysop_log.h"
#include "door/door_console.h"

namespace {

GameStateRec* g_game = nullptr;

}  // namespace

void UseGame(GameStateRec* game) { g_game = game; }

GameStateRec& Game() {
  if (!g_game) {
    std::fputs("game used before the program set up its state (UseGame)\n", stderr);
    std::abort();
  }
  return *g_game;
}

void ResetGameState() {
  // The files are closed first because the assignment below overwrites the records that hold them.
  // The state object itself stays the one in use.
  ClosePlayerFile(Game().Players);
  CloseQuestionFile(Game().Questions);
  Game() = GameStateRec{};
}

void TellPlayerFileFull() {
  DoorWriteLn("");
  DoorWriteLn("Sorry, this game's player file is full (32767 players), so there is no");
  DoorWriteLn("room to add you.  Please tell your SYSOP.");
  DoorWriteLn("");
}

namespace {

void TellNotSaved() {
  DoorWriteLn("");
  DoorWriteLn("Your game could not be saved: the player file could not be written.");
  DoorWriteLn("Please tell your SYSOP.");
  DoorWriteLn("");
}

}  // namespace

void SaveCurrentPlayer() {
  if (Game().Player.RecordNo == 0) return;
  PlayerSaveResult saved = SaveDoorPlayer(Game().Players, Game().Player, Game().PlayerIsNew);
  switch (saved.outcome) {
    case PlayerSaveOutcome::kSaved:
    case PlayerSaveOutcome::kAdded:
    case PlayerSaveOutcome::kJoined:
      // A success rearms the notice, so a failure after it is told again.
      Game().SaveFailureTold = false;
      return;
    case PlayerSaveOutcome::kGone:
      // Deleted by the sysop while playing: it stays deleted, and the rest
      // of the session is not saved.
      common::LogSysopF("%s: player \"%s\" is no longer in the file (deleted?); the session is not saved",
                        kPlayersFileName, Game().Player.Name.c_str());
      // With RecordNo 0 the next call returns at its first line, so this is logged once.
      Game().Player.RecordNo = 0;
      return;
    case PlayerSaveOutcome::kFull:
      common::LogSysopF("%s: new player \"%s\" not added: the file holds 32767 players, its limit",
                        kPlayersFileName, Game().Player.Name.c_str());
      // The log gets a line at each failed attempt, the caller only the first. The flag is shared
      // with the write failure below: after a "file full" notice, a failed write stays silent
      // until some save succeeds.
      if (!Game().SaveFailureTold) TellPlayerFileFull();
      Game().SaveFailureTold = true;
      return;
    case PlayerSaveOutcome::kFailed:
      common::LogSysopF("player \"%s\" not saved: %s", Game().Player.Name.c_str(),
                        common::FileCodeReason(kPlayersFileName, saved.code).c_str());
      // Said once; the next save tries again.
      if (!Game().SaveFailureTold) TellNotSaved();
      Game().SaveFailureTold = true;
      return;
  }
}
