// Fixture for the utility's screens: the screen kit's simulated clock and
// scripted keys, a fresh working directory with the data files, and helpers
// to build and read QUESTION.DAT, PLAYERS.DAT and other files byte for byte.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/record_file.h"
#include "common/records.h"
#include "editor/editor_main_menu.h"
#include "editor/editor_state.h"
#include "platform/process/random.h"
#include "screenkit/text_helpers.h"
#include "tests/screenkit/kit_fixture.h"

namespace editor_test {

namespace fs = std::filesystem;
using kit_test::AttrAt;
using kit_test::kDel;
using kit_test::kDown;
using kit_test::kEnd;
using kit_test::kHome;
using kit_test::kIns;
using kit_test::kPgDn;
using kit_test::kPgUp;
using kit_test::kRight;
using kit_test::kUp;
using kit_test::TextAt;

inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void PutFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A question whose texts tell its number.
inline QuestionRec SampleQuestion(int i) {
  QuestionRec q;
  q.QuestionLine1 = "Question number " + std::to_string(i);
  q.QuestionLine2 = "line two of " + std::to_string(i);
  q.Answers[0] = "Answer A" + std::to_string(i);
  q.Answers[1] = "Answer B";
  q.Answers[2] = "Answer C";
  q.Answers[3] = "Answer D";
  q.CorrectAnswer = static_cast<uint8_t>(1 + i % 4);
  q.TimesRight = static_cast<int16_t>(i);
  q.TimesWrong = static_cast<int16_t>(2 * i);
  return q;
}

inline PlayerRec SamplePlayer(int i) {
  PlayerRec p = EmptyPlayer();
  const std::string number = std::to_string(i);
  const std::string day = std::to_string(i % 10);
  p.Name = "Player Number " + number;
  p.LastDate = "05/1" + day + "/2024";
  p.Score = 10 * i;
  p.TotalBeers = i;
  p.LastQuestion = i;
  p.Recycled = i % 2 == 0;
  return p;
}

// File bytes of a bank or player file: the placeholder, then the records
// with RecordNo equal to their positions.
inline std::string BankBytes(std::vector<QuestionRec> questions) {
  std::string bytes;
  QuestionBytes zero = EncodeQuestion(EmptyQuestion());
  bytes.append(reinterpret_cast<const char*>(zero.data()), zero.size());
  for (size_t i = 0; i < questions.size(); ++i) {
    questions[i].RecordNo = static_cast<int16_t>(i + 1);
    QuestionBytes b = EncodeQuestion(questions[i]);
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return bytes;
}

inline std::string PlayerFileBytes(std::vector<PlayerRec> players) {
  std::string bytes;
  PlayerBytes zero = EncodePlayer(EmptyPlayer());
  bytes.append(reinterpret_cast<const char*>(zero.data()), zero.size());
  for (size_t i = 0; i < players.size(); ++i) {
    players[i].RecordNo = static_cast<int16_t>(i + 1);
    PlayerBytes b = EncodePlayer(players[i]);
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return bytes;
}

inline std::vector<QuestionRec> Samples(int n) {
  std::vector<QuestionRec> questions;
  for (int i = 1; i <= n; ++i) questions.push_back(SampleQuestion(i));
  return questions;
}

inline std::vector<PlayerRec> SamplePlayers(int n) {
  std::vector<PlayerRec> players;
  for (int i = 1; i <= n; ++i) players.push_back(SamplePlayer(i));
  return players;
}

// The records of a file as they are on disk (placeholder not included).
inline std::vector<QuestionRec> QuestionsOnDisk() {
  std::string bytes = FileBytes(kQuestionFileName);
  std::vector<QuestionRec> out;
  for (size_t at = kQuestionRecSize; at + kQuestionRecSize <= bytes.size(); at += kQuestionRecSize) {
    QuestionBytes b;
    std::copy_n(reinterpret_cast<const uint8_t*>(bytes.data()) + at, kQuestionRecSize, b.begin());
    out.push_back(DecodeQuestion(b));
  }
  return out;
}

inline std::vector<PlayerRec> PlayersOnDisk() {
  std::string bytes = FileBytes(kPlayersFileName);
  std::vector<PlayerRec> out;
  for (size_t at = kPlayerRecSize; at + kPlayerRecSize <= bytes.size(); at += kPlayerRecSize) {
    PlayerBytes b;
    std::copy_n(reinterpret_cast<const uint8_t*>(bytes.data()) + at, kPlayerRecSize, b.begin());
    out.push_back(DecodePlayer(b));
  }
  return out;
}

// RecordNo equals the position for every record after the placeholder.
template <typename Rec>
::testing::AssertionResult NumberedByPosition(const std::vector<Rec>& records) {
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].RecordNo != static_cast<int>(i + 1))
      return ::testing::AssertionFailure()
             << "record at " << i + 1 << " has RecordNo " << records[i].RecordNo;
  return ::testing::AssertionSuccess();
}

// The cells of lines first..last (1-based) of two screens.
inline ::testing::AssertionResult SameCells(const platform::ScreenState& a, const platform::ScreenState& b,
                                            int first, int last) {
  for (int row = first - 1; row < last; ++row)
    for (int col = 0; col < platform::kScreenCols; ++col)
      if (!(a.cells[row][col] == b.cells[row][col]))
        return ::testing::AssertionFailure()
               << "cell column " << col + 1 << " line " << row + 1 << " differs";
  return ::testing::AssertionSuccess();
}

class EditorTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    UseEditor(&editor_);
    char pattern[] = "/tmp/fw_editor_test_XXXXXX";
    dir_ = mkdtemp(pattern);
    old_ = fs::current_path();
    fs::current_path(dir_);
    ResetEditorState();
    platform::SeedRandom(7);
  }
  void TearDown() override {
    CloseQuestionFile(Ed().questionFile);
    ClosePlayerFile(Ed().playerFile);
    ResetEditorState();
    fs::current_path(old_);
    fs::remove_all(dir_);
    UseEditor(nullptr);
    KitTest::TearDown();
  }

  // Writes the data files and opens them as the utility's start-up does.
  void OpenFiles(const std::vector<QuestionRec>& questions, const std::vector<PlayerRec>& players = {}) {
    PutFile(kQuestionFileName, BankBytes(questions));
    PutFile(kPlayersFileName, PlayerFileBytes(players));
    OpenExisting();
  }
  void OpenExisting() {
    ASSERT_TRUE(OpenEditorFiles());
    ResetEditorState();
  }

  // Keys typed from now on start after the clock's present moment (after a
  // screen that waited on its own, say the help's missing-file message).
  void CatchUpWithClock() {
    if (next_ < platform::ClockMillis()) next_ = platform::ClockMillis();
  }
  // Types keys half a second apart from now on.
  void Keys(const std::vector<std::string>& keys) { Type(keys); }
  // A text typed character by character.
  void Text(const std::string& text) { TypeText(text); }
  // A picture of the screen the keys typed so far led to. Ctrl+A, which the
  // key reader swallows, follows half a second later, so the code under
  // test waits there even after the last real key.
  size_t ShotNow() {
    size_t shot = SnapshotAt(next_);
    TypeAfter(kKeyGapMs, "\x01");
    return shot;
  }

  std::string dir_;
  fs::path old_;

 private:
  EditorStateRec editor_;  // this test's own utility state
};

}  // namespace editor_test
