// PLAYERS.DAT and QUESTION.DAT as the door reads and writes them: the input
// split into the two files, every player scanned, a player looked up and
// saved, an answer counted.
#include <sys/stat.h>

#include "common/player_save.h"
#include "common/player_scan.h"
#include "common/question_counts.h"
#include "fuzz_support.h"

namespace {

off_t SizeOf(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 ? st.st_size : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t split = size > 0 ? (data[0] * size) / 256 : 0;
  std::string_view all = fuzz::AsText(data, size);
  fuzz::PutFile(kPlayersFileName, all.substr(0, split));
  fuzz::PutFile(kQuestionFileName, all.substr(split));

  PlayerFile players;
  if (OpenPlayerFile(players) == 0) {
    std::string firstName;
    static_cast<void>(ScanPlayers(players, [&](const PlayerRec& p) {
      PlayerBytes again = EncodePlayer(p);
      fuzz::Require(DecodePlayer(again) == p, "player round trip");
      if (firstName.empty()) firstName = p.Name;
      return true;
    }));  // only a crash or a hang counts here
    PlayerRec found;
    int32_t position = FindPlayerPosition(players, firstName, found);
    const off_t before = SizeOf(kPlayersFileName);
    PlayerRec newcomer;
    newcomer.Name = "Fuzz Newcomer";
    newcomer.RecordNo = 1;
    bool isNew = true;
    PlayerSaveResult saved = SaveDoorPlayer(players, newcomer, isNew);
    const off_t after = SizeOf(kPlayersFileName);
    if (saved.outcome == PlayerSaveOutcome::kAdded) {
      fuzz::Require(after % kPlayerRecSize == 0 || before % kPlayerRecSize != 0, "whole records");
    } else if (saved.outcome != PlayerSaveOutcome::kJoined) {
      fuzz::Require(after == before, "a failed save leaves the file");
    }
    if (position > 0) {
      bool existing = false;
      static_cast<void>(SaveDoorPlayer(players, found, existing));  // only a crash or a hang counts here
    }
    ClosePlayerFile(players);
  }

  QuestionFile questions;
  if (OpenQuestionFile(questions) == 0) {
    std::vector<QuestionRec> bank;
    static_cast<void>(ReadQuestions(questions, 0, 64, bank));  // only a crash or a hang counts here
    for (const QuestionRec& q : bank) {
      QuestionBytes again = EncodeQuestion(q);
      fuzz::Require(DecodeQuestion(again) == q, "question round trip");
    }
    if (bank.size() > 1) {
      int16_t right = 0, wrong = 0;
      int32_t at = 0;
      static_cast<void>(CountAnswerOn(questions, bank.back(), true, right, wrong,
                                      at));  // only a crash or a hang counts here
    }
    CloseQuestionFile(questions);
  }
  return 0;
}
