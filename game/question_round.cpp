#include "game/question_round.h"

#include <cstdint>
#include <initializer_list>
#include <string>

#include "common/question_counts.h"
#include "common/sysop_log.h"
#include "door/door_console.h"
#include "door/door_session.h"
#include "door/input_watch.h"
#include "game/drunk_text.h"
#include "game/game_screens.h"
#include "game/game_state.h"
#include "platform/process/random.h"

namespace {

const char* const kRightReplies[6] = {
    "That is absolutely correct!",
    "Yes!  That is right!",
    "You got it right!",
    "Yes indeed!",
    "Of course that is it!  Anyone would know that one!",
    "Affirmative, Captain",
};

const char* const kWrongReplies[6] = {
    "<Buzzer> No way, dude!  Chug one down!",    "Don't think so!  Drink up!",
    "Nope.  Guzzle another one down!",           "Have a drink on me.  Your WRONG!",
    "Not in this lifetime.  Slam a beer, baby!", "I don 't think so, Homey don\"t play dat!",
};

constexpr int kMaxReveals = 3;
const char* const kRevealTexts[kMaxReveals + 1] = {
    "You peel off your top in exchange for the answer...",
    "You, somewhat embarrased, slip off your jeans for the right answer...",
    "Delighting the crowd in the room, you remove your remaining underwear...",
    "YOUR BUCK NAKED!  To exchange anything else would be illegal!",
};

constexpr int kSoberingStreak = 10;

// The last row a reply can reach: its prompt stands on row 20, or on row 22
// after the two lines of the sobered-up notice; the reveal's key prompt on
// row 22. Everything from row 16 to here is cleared before the menu.
constexpr int kLastReplyRow = 22;

// Written when QUESTION.DAT holds no question at all (record 0 only).
int32_t LastQuestionNumber() {
  int32_t count = 0;
  if (QuestionRecordCount(Game().Questions, count) != 0) return 0;
  return count - 1;
}

// Wrapping arithmetic, as the record's fixed-width counters behave.
int32_t PlusOne(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u); }

// Moves to column 1 of row 16 and clears rows 16 to `lastRow` (ANSI mode).
void ClearPromptRows(int lastRow) {
  DoorGotoXY(1, 16);
  for (int row = 16; row <= lastRow; ++row) DoorWriteLn("\033[K");
}

void WriteAnsiOnly(const char* text) {
  if (AnsiMode()) DoorWrite(text);
}

char ReadOneKey() {
  std::string line;
  CONTROL_INPUT(line, 1);
  if (line.empty()) return 0;
  char ch = line[0];
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

void ShowQuestion() {
  if (AnsiMode()) {
    DoorGotoXY(1, 6);
    DoorWrite("\033[K");
  } else {
    DoorWriteLn("");
    DoorWriteLn("Your question:");
    DoorWriteLn("");
  }
  DrunkWriteLn(Game().Question.QuestionLine1);
  WriteAnsiOnly("\033[K");
  DrunkWriteLn(Game().Question.QuestionLine2);
  if (AnsiMode()) {
    DoorGotoXY(1, 10);
  } else {
    DoorWriteLn("");
    DoorWriteLn("Ansers:");
    DoorWriteLn("");
  }
  for (int k = 0; k < 4; ++k) {
    WriteAnsiOnly("\033[K");
    DoorWrite(std::string(1, static_cast<char>('A' + k)) + ": ");
    DrunkWriteLn(Game().Question.Answers[k]);
  }
  if (AnsiMode()) {
    ClearPromptRows(22);
  } else {
    DoorWriteLn("");
  }
}

// Asks until A-D comes or the session must end; 0 then.
char AskForAnswer() {
  for (;;) {
    if (AnsiMode()) DoorGotoXY(1, 16);
    DrunkWrite("Your Answer (A-D): ");
    char answer = ReadOneKey();
    if (DoorSession().EndRequest) return 0;
    if (answer >= 'A' && answer <= 'D') return answer;
  }
}

// The question's counter goes up on disk under its lock, on the record that
// holds this question now (the sysop may have deleted or shuffled questions
// while it was on screen); the copy in memory takes the counters as written
// and the player goes on from where the question is now.
void CountOnQuestion(bool right) {
  if (Game().Question.RecordNo < 1) return;  // no question was ever read
  int16_t timesRight = 0, timesWrong = 0;
  int32_t countedAt = 0;
  int result = CountAnswerOn(Game().Questions, Game().Question, right, timesRight, timesWrong, countedAt);
  if (result != 0) {
    common::LogSysopF("answer not counted: %s", common::FileCodeReason(kQuestionFileName, result).c_str());
    return;
  }
  if (countedAt == 0) {
    // Neither where it was (as it was, or edited) nor anywhere else.
    common::LogSysopF(
        "%s: question %d (\"%s\") was deleted while the caller had it on screen; the answer "
        "is not counted",
        kQuestionFileName, Game().Question.RecordNo, Game().Question.QuestionLine1.c_str());
    return;
  }
  Game().Question.TimesRight = timesRight;
  Game().Question.TimesWrong = timesWrong;
  if (countedAt != Game().Question.RecordNo) {
    Game().Question.RecordNo = static_cast<int16_t>(countedAt);
    Game().Player.LastQuestion = countedAt;
  }
}

void JudgeRight() {
  PlayerRec& player = Game().Player;
  player.Score = PlusOne(player.Score);
  ++player.RightInARow;
  DoorWriteLn("");
  DrunkWriteLn(kRightReplies[platform::RandomInt(0, 5)]);
  if (player.RightInARow == kSoberingStreak && player.BeersToday > 0) {
    --player.BeersToday;
    DoorWriteLn("");
    WriteAnsiOnly("\033[1;33m");
    DoorWriteLn("You answered 10 right in a row!  You have sobered up one beer!");
  }
  if (player.RightInARow == kSoberingStreak) player.RightInARow = 0;
}

void JudgeWrong() {
  PlayerRec& player = Game().Player;
  ++player.BeersToday;
  player.TotalBeers = PlusOne(player.TotalBeers);
  player.RightInARow = 0;
  DoorWriteLn("");
  DrunkWriteLn(kWrongReplies[platform::RandomInt(0, 5)]);
}

// The right answer's text; a CorrectAnswer outside 1-4 has none.
std::string RightAnswerText() {
  int correct = Game().Question.CorrectAnswer;
  if (correct < 1 || correct > 4) return "";
  return Game().Question.Answers[correct - 1];
}

bool OfferReveal() {
  DoorWriteLn("");
  WriteAnsiOnly("\033[0m\033[0;32m\033[K");
  DoorWrite("Press [");
  WriteAnsiOnly("\033[1;37m");
  DoorWrite("ENTER");
  WriteAnsiOnly("\033[0m\033[0;32m");
  DoorWrite("] to continue, or ");
  WriteAnsiOnly("\033[1;37m");
  DoorWrite("R");
  WriteAnsiOnly("\033[0;32m");
  DoorWrite(" to reveal correct answer: ");
  return ReadOneKey() == 'R';
}

void Reveal() {
  PlayerRec& player = Game().Player;
  if (AnsiMode()) {
    ClearPromptRows(kLastReplyRow);
    DoorGotoXY(1, 16);
  } else {
    DoorWriteLn("");
  }
  WriteAnsiOnly("\033[1;31m");
  int used = player.RevealsToday < kMaxReveals ? player.RevealsToday : kMaxReveals;
  DoorWriteLn(kRevealTexts[used]);
  DoorWriteLn("");
  WriteAnsiOnly("\033[0m\033[0;37m");
  if (player.RevealsToday < kMaxReveals) {
    DoorWriteLn("Someone screams out \"The right one is:\"");
    DoorWriteLn(RightAnswerText());
    ++player.RevealsToday;
  } else {
    DoorWriteLn("Someone screams \"Too bad!  No answer for you!");
  }
  DoorWriteLn("");
  DoorWriteLn("");
  DoorPressAnyKey();
}

// A notice in the round's prompt rows (bright red in ANSI mode), then a key
// prompt; in ANSI mode the rows are cleared again for what follows.
void TellRoundNotice(std::initializer_list<const char*> lines) {
  if (AnsiMode()) {
    ClearPromptRows(22);
    DoorGotoXY(1, 16);
    DoorWrite("\033[1;31m");
  } else {
    DoorWriteLn("");
  }
  for (const char* line : lines) DoorWriteLn(line);
  DoorWriteLn("");
  DoorPressAnyKey();
  if (AnsiMode()) {
    ClearPromptRows(22);
    DoorGotoXY(1, 16);
  }
}

void TellEndOfBank() {
  TellRoundNotice({"You have answered the last question in this BBSs question bank.",
                   "You will now restart at the begining of the question bank.",
                   "Ask your SYSOP to look into purchasing extra question packs for this",
                   "door from Ostrand Software for the incredible price of only one cent",
                   "per question!  Topics range from General topics to movies to politics."});
}

void TellEmptyBank() {
  TellRoundNotice({"There are no questions in this BBSs question bank yet, so there is",
                   "nothing to ask you.  Please tell your SYSOP!"});
}

// The menu loop's pass-out test looks for "Q" after a round. (assign:
// GCC 12 at -O3 warns falsely on = "Q".)
void SetChoiceQ() { Game().Choice.assign(1, 'Q'); }

}  // namespace

void PlayQuestionRound() {
  PlayerRec& player = Game().Player;
  const int32_t lastQuestion = LastQuestionNumber();
  if (lastQuestion < 1) {
    TellEmptyBank();
    SetChoiceQ();
    return;
  }
  player.LastQuestion = PlusOne(player.LastQuestion);
  if (player.LastQuestion > lastQuestion) {
    player.LastQuestion = 1;
    player.Recycled = true;
  }
  // A negative number (a damaged record) must not reach the placeholder.
  if (player.LastQuestion < 1) player.LastQuestion = 1;
  if (int code = ReadQuestion(Game().Questions, player.LastQuestion, Game().Question); code != 0)
    common::LogSysopF("question %d not read: %s", player.LastQuestion,
                      common::FileCodeReason(kQuestionFileName, code).c_str());
  ShowQuestion();
  char answer = AskForAnswer();
  if (!DoorSession().EndRequest) {
    bool right = answer == 'A' + Game().Question.CorrectAnswer - 1;
    if (right) {
      JudgeRight();
    } else {
      JudgeWrong();
    }
    CountOnQuestion(right);
    SaveCurrentPlayer();
    if (OfferReveal()) Reveal();
    if (AnsiMode()) {
      ClearPromptRows(kLastReplyRow);
    } else {
      DoorWriteLn("");
    }
    // The question's count is on disk already; only the player can have
    // changed (a reveal).
    SaveCurrentPlayer();
  }
  if (player.LastQuestion == lastQuestion && player.Recycled) TellEndOfBank();
  SetChoiceQ();
}
