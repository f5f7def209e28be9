// Whole games of the door under test: a door directory with its
// configuration, a small question bank and players, a local session started
// with /L and driven by keys typed at its prompts, and the data files read
// back afterwards.
#pragma once

#include <string>
#include <vector>

#include "common/record_file.h"
#include "common/records.h"
#include "game/game_state.h"
#include "game/main_flow.h"
#include "tests/support/door_fixture.h"

// A fresh game state, in use for as long as the object lives.
class FreshGameState {
 public:
  FreshGameState() { UseGame(&game_); }
  ~FreshGameState() { UseGame(nullptr); }
  FreshGameState(const FreshGameState&) = delete;
  FreshGameState& operator=(const FreshGameState&) = delete;

 private:
  GameStateRec game_;
};

class GameFixture : public DoorFixture {
 private:
  FreshGameState game_;

 protected:
  // Every CONTROL_INPUT of length 1 draws its field like this.
  static constexpr const char* kField = "\260\b";
  static constexpr const char* kAnyKey = "Press Any Key to Continue: ";
  static constexpr const char* kMenuPrompt = "Your Choice (Q, L, I, S) [";
  static constexpr const char* kRevealOffer = " to reveal correct answer: ";
  // The simulated clock starts on this day (DoorFixture).
  static constexpr const char* kToday = "03/15/2024";

  void SetUp() override {
    DoorFixture::SetUp();
    WriteConfig(true);
    WriteFile("INSTRUCT.FW", "How to play: answer A to D.\r\n");
    // This month's reset is done: the players keep their counters.
    WriteFile("GAMEINFO.FW", std::string(kToday) + "\r\n");
  }

  static void WriteConfig(bool monthlyReset) {
    WriteFile("FROTHWIT.CFG",
              std::string("Test BBS\r\nTest Sysop\r\nBULLET10.ASC\r\nBULLET10.ANS\r\nN\r\n0\r\n") +
                  (monthlyReset ? "Y" : "N") + "\r\n0\r\n");
  }

  // Question n (1-based): "Question n" with answers "Answer nA" .. "Answer nD".
  static QuestionRec Question(int n, uint8_t correct) {
    QuestionRec q = EmptyQuestion();
    q.RecordNo = static_cast<int16_t>(n);
    q.QuestionLine1 = "Question " + std::to_string(n) + " line one";
    q.QuestionLine2 = "Question " + std::to_string(n) + " line two";
    q.CorrectAnswer = correct;
    for (int k = 0; k < 4; ++k) q.Answers[k] = "Answer " + std::to_string(n) + static_cast<char>('A' + k);
    return q;
  }

  // A bank whose question n has the right answer corrects[n - 1].
  static void MakeBankRightAnswers(const std::vector<uint8_t>& corrects) {
    std::vector<QuestionRec> questions;
    for (size_t i = 0; i < corrects.size(); ++i)
      questions.push_back(Question(static_cast<int>(i) + 1, corrects[i]));
    MakeBank(questions);
  }
  static void MakeBank(const std::vector<QuestionRec>& questions) {
    QuestionFile file;
    ASSERT_EQ(CreateQuestionFile(file, EmptyQuestion()), 0);
    for (const QuestionRec& q : questions) ASSERT_EQ(WriteQuestion(file, q), 0);
    CloseQuestionFile(file);
  }

  static PlayerRec Known(int16_t recordNo, const std::string& name) {
    PlayerRec p;
    p.RecordNo = recordNo;
    p.Name = name;
    p.LastDate = kToday;
    return p;
  }
  static void MakePlayers(const std::vector<PlayerRec>& players) {
    PlayerFile file;
    ASSERT_EQ(CreatePlayerFile(file, DoorEmptyPlayer()), 0);
    for (const PlayerRec& p : players) ASSERT_EQ(WritePlayer(file, p), 0);
    ClosePlayerFile(file);
  }

  static std::vector<PlayerRec> Players() {
    std::vector<PlayerRec> players;
    PlayerFile file;
    if (OpenPlayerFile(file) != 0) return players;
    int32_t count = 0;
    EXPECT_EQ(PlayerRecordCount(file, count), 0);
    for (int32_t n = 1; n < count; ++n) {
      PlayerRec p;
      EXPECT_EQ(ReadPlayer(file, n, p), 0);
      players.push_back(p);
    }
    ClosePlayerFile(file);
    return players;
  }
  static QuestionRec StoredQuestion(int n) {
    QuestionRec q;
    QuestionFile file;
    if (OpenQuestionFile(file) == 0) {
      EXPECT_EQ(ReadQuestion(file, n, q), 0);
    }
    CloseQuestionFile(file);
    return q;
  }
  // The bytes of record n of a data file.
  static std::string RecordBytes(const std::string& name, int n, int size) {
    std::string all = ReadFile(name);
    return all.size() >= static_cast<size_t>((n + 1) * size) ? all.substr(n * size, size) : "";
  }
  static std::string Bytes(const PlayerRec& p) {
    PlayerBytes b = EncodePlayer(p);
    return std::string(b.begin(), b.end());
  }
  static std::string Bytes(const QuestionRec& q) {
    QuestionBytes b = EncodeQuestion(q);
    return std::string(b.begin(), b.end());
  }

  // The steps of a local login: the name, ANSI or not, the opening screen.
  void Login(const std::string& name, bool ansi) {
    At("What is your name: ", name + "\r");
    At("(Y/n) ", ansi ? "\r" : "n\r");
    At(kAnyKey, " ");
  }
  void LoginNew(const std::string& name, bool ansi) {
    Login(name, ansi);
    At("(y/N): ", "y\r");
  }
  // One round from the menu: Q, the answer, and Enter (or R and a key) at
  // the reveal offer. The answer prompt may be garbled; the letter "D: "
  // before the last answer never is.
  void Round(char answer, bool reveal = false) {
    At(kMenuPrompt, "q\r");
    At("D: ", std::string(1, answer) + "\r");
    At(kRevealOffer, reveal ? "r\r" : "\r");
    if (reveal) At(kAnyKey, " ");
  }
  // S at the menu, then the bulletin's and the goodbye's key prompts.
  void Stop() {
    At(kMenuPrompt, "s\r");
    At(kAnyKey, " ");
    At(kAnyKey, " ");
  }

  int Run() {
    char program[] = "frothwit";
    char local[] = "/L";
    char* argv[] = {program, local, nullptr};
    return RunFrothwit(2, argv);
  }
};
