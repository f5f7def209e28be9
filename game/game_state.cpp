#include "game/game_state.h"

GameStateRec Game;

void ResetGameState() {
  ClosePlayerFile(Game.Players);
  CloseQuestionFile(Game.Questions);
  Game = GameStateRec{};
}

void SaveCurrentPlayer() {
  if (Game.Player.RecordNo == 0) return;
  if (Game.PlayerIsNew) {
    if (AppendPlayer(Game.Players, Game.Player) == 0) Game.PlayerIsNew = false;
    return;
  }
  WritePlayer(Game.Players, Game.Player);
}
