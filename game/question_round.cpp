// STAND-IN for the question round, enough to play: it will be replaced by
// the full round.
#include "game/question_round.h"

#include "common/question_counts.h"
#include "door/door_console.h"
#include "door/door_session.h"
#include "door/input_watch.h"
#include "game/game_screens.h"
#include "game/game_state.h"

namespace {

bool Ansi() { return DoorSession.Graphics == 1; }

void ClearRows(int first, int last) {
  DoorGotoXY(1, first);
  for (int row = first; row <= last; ++row) DoorWriteLn("\033[K");
  DoorGotoXY(1, first);
}

}  // namespace

void PlayQuestionRound() {
  int32_t count = 0;
  QuestionRecordCount(Game.Questions, count);
  int32_t last = count - 1;
  Game.Choice.assign(1, 'Q');  // (assign: GCC 12 warns falsely on = "Q")
  if (last < 1) return;        // an empty bank has nothing to ask
  PlayerRec& player = Game.Player;
  if (++player.LastQuestion > last) {
    player.LastQuestion = 1;
    player.Recycled = true;
  }
  ReadQuestion(Game.Questions, player.LastQuestion, Game.Question);
  const QuestionRec& question = Game.Question;
  if (Ansi()) {
    DoorGotoXY(1, 6);
    DoorWrite("\033[K");
  } else {
    DoorWriteLn("");
    DoorWriteLn("Your question:");
    DoorWriteLn("");
  }
  DrunkWriteLn(question.QuestionLine1);
  if (Ansi()) DoorWrite("\033[K");
  DrunkWriteLn(question.QuestionLine2);
  if (Ansi()) {
    DoorGotoXY(1, 10);
  } else {
    DoorWriteLn("");
    DoorWriteLn("Ansers:");
    DoorWriteLn("");
  }
  for (int k = 0; k < 4; ++k) {
    if (Ansi()) DoorWrite("\033[K");
    DoorWrite(std::string(1, static_cast<char>('A' + k)) + ": ");
    DrunkWriteLn(question.Answers[k]);
  }
  if (Ansi()) {
    ClearRows(16, 22);
  } else {
    DoorWriteLn("");
  }
  char answer = 0;
  while (!DoorSession.EndRequest) {
    DoorGotoXY(1, 16);
    DrunkWrite("Your Answer (A-D): ");
    std::string entry;
    CONTROL_INPUT(entry, 1);
    char typed = entry.empty() ? 0 : static_cast<char>(entry[0] & ~0x20);
    if (typed >= 'A' && typed <= 'D') {
      answer = typed;
      break;
    }
  }
  if (DoorSession.EndRequest) return;
  QuestionRec& judged = Game.Question;
  bool right = answer - 'A' + 1 == judged.CorrectAnswer;
  CountAnswer(Game.Questions, judged.RecordNo, right, judged.TimesRight, judged.TimesWrong);
  DoorWriteLn("");
  if (right) {
    ++player.Score;
    ++player.RightInARow;
    DrunkWriteLn("That is absolutely correct!");
  } else {
    ++player.BeersToday;
    ++player.TotalBeers;
    player.RightInARow = 0;
    DrunkWriteLn("<Buzzer> No way, dude!  Chug one down!");
  }
  SaveCurrentPlayer();
  DoorWriteLn("");
  DoorPressAnyKey();
  if (Ansi()) {
    ClearRows(16, 22);
  } else {
    DoorWriteLn("");
  }
}
