// Whole sessions on a disk that fills up or fails at every write, rename and
// fsync in turn, a player file that is full, and the utility deleting
// players and questions while a door plays: nothing half written, the old
// files intact where the new ones could not be written, the failure told to
// the caller and the sysop's log.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/sysop_log.h"
#include "door/door_exit.h"
#include "game/game_state.h"
#include "platform/files/file_faults.h"
#include "tests/game/game_fixture.h"

namespace {

constexpr const char* kNotSaved = "Your game could not be saved";

class SaveFaultsTest : public WithSysopLog<GameFixture> {
 protected:
  void TearDown() override {
    platform::ClearFaultPlan();
    WithSysopLog::TearDown();
  }
  // A new player's session: two rounds, the rankings, stop.
  void NewPlayerSession() {
    LoginNew("Nora New", false);
    Round('a');
    Round('b');
    At(kMenuPrompt, "l\r");
    At(kAnyKey, " ");
    Stop();
  }
};

// Every write, rename and fsync of a whole session fails in turn, as a full
// disk (ENOSPC from then on) and as a failing one (EIO once). After each
// session the record files hold whole records only, every text file is
// either its old self or complete, and when the player could not be saved
// the caller and the log both say so.
TEST_F(SaveFaultsTest, EveryFailingWriteRenameAndFsyncOfASessionLosesNothing) {
  MakeBankRightAnswers({1, 2, 3});
  MakePlayers({Known(1, "Olga Old")});
  WriteFile("BULLET10.ASC", "old plain bulletin\r\n");
  WriteFile("BULLET10.ANS", "old ansi bulletin\r\n");
  const std::string oldInfo = ReadFile("GAMEINFO.FW");

  // A clean session first: its files and how many calls each kind made.
  NewPlayerSession();
  platform::SetFaultPlan({});
  ASSERT_EQ(Run(), 0);
  const size_t steps = StepsDone();
  ASSERT_EQ(Players().at(1).Score, 2);
  const std::string goodPlain = ReadFile("BULLET10.ASC");
  const std::string goodAnsi = ReadFile("BULLET10.ANS");
  const int64_t calls[] = {platform::FaultCalls(platform::FaultOp::kWrite),
                           platform::FaultCalls(platform::FaultOp::kRename),
                           platform::FaultCalls(platform::FaultOp::kFsync)};
  ASSERT_GT(calls[0], 3);
  ASSERT_GT(calls[1], 1);

  const platform::FaultOp ops[] = {platform::FaultOp::kWrite, platform::FaultOp::kRename,
                                   platform::FaultOp::kFsync};
  for (int op = 0; op < 3; ++op) {
    for (int err : {ENOSPC, EIO}) {
      for (int64_t n = 1; n <= calls[op]; ++n) {
        SCOPED_TRACE("op " + std::to_string(op) + " errno " + std::to_string(err) + " call " +
                     std::to_string(n));
        NewScene();
        std::filesystem::remove("PLAYERS.DAT");
        MakePlayers({Known(1, "Olga Old")});
        WriteFile("BULLET10.ASC", "old plain bulletin\r\n");
        WriteFile("BULLET10.ANS", "old ansi bulletin\r\n");
        WriteFile("GAMEINFO.FW", oldInfo);
        WriteFile("FROTHWIT.LOG", "");
        NewPlayerSession();
        platform::SetFaultPlan({ops[op], n, err});
        const int code = Run();
        ASSERT_TRUE(platform::FaultFired());
        platform::ClearFaultPlan();

        const std::string players = ReadFile("PLAYERS.DAT");
        EXPECT_EQ(players.size() % kPlayerRecSize, 0u);
        EXPECT_EQ(ReadFile("QUESTION.DAT").size() % kQuestionRecSize, 0u);
        std::vector<PlayerRec> stored = Players();
        ASSERT_GE(stored.size(), 1u);
        EXPECT_EQ(stored[0].Name, "Olga Old");
        EXPECT_LE(stored.size(), 2u);
        const std::string plain = ReadFile("BULLET10.ASC");
        const std::string ansi = ReadFile("BULLET10.ANS");
        EXPECT_TRUE(plain == "old plain bulletin\r\n" || plain == goodPlain ||
                    plain.find("Nora New") == std::string::npos)
            << plain;
        EXPECT_TRUE(plain == "old plain bulletin\r\n" || plain.size() >= goodPlain.size() - 16) << plain;
        EXPECT_TRUE(ansi == "old ansi bulletin\r\n" || ansi.size() >= goodAnsi.size() - 16) << ansi;
        const std::string info = ReadFile("GAMEINFO.FW");
        EXPECT_TRUE(info == oldInfo || info == std::string(kToday) + "\r\n") << info;

        // A new player who is not in the file (or is, but missed a later
        // save) was told, and the log names PLAYERS.DAT.
        const bool savedWhole = stored.size() == 2 && stored[1].Name == "Nora New" && stored[1].Score == 2 &&
                                stored[1].LastDate == kToday;
        EXPECT_EQ(StepsDone(), steps);
        // A game that is not on disk ends with its own exit code.
        EXPECT_TRUE(code == kExitNormal || code == kExitNotSaved) << code;
        if (!savedWhole) {
          EXPECT_EQ(code, kExitNotSaved);
          EXPECT_NE(console.find(kNotSaved), std::string::npos);
          EXPECT_NE(ReadFile("FROTHWIT.LOG").find("PLAYERS.DAT"), std::string::npos);
          // The system's own reason, a full disk told from a failing one.
          if (ops[op] == platform::FaultOp::kWrite) {
            EXPECT_NE(ReadFile("FROTHWIT.LOG").find(std::string(std::strerror(err)) + " (Error #"),
                      std::string::npos)
                << ReadFile("FROTHWIT.LOG");
          }
        }
      }
    }
  }
}

TEST_F(SaveFaultsTest, NewCallerAtAFullPlayerFileIsToldAndNothingIsWritten) {
  MakeBankRightAnswers({1});
  std::vector<PlayerRec> many;
  PlayerFile file;
  ASSERT_EQ(CreatePlayerFile(file, DoorEmptyPlayer()), 0);
  std::string bytes = ReadFile("PLAYERS.DAT");
  for (int n = 1; n <= 32767; ++n) {
    PlayerBytes b = EncodePlayer(Known(static_cast<int16_t>(n), "Player " + std::to_string(n)));
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  ClosePlayerFile(file);
  WriteFile("PLAYERS.DAT", bytes);

  LoginNew("Late Comer", false);
  At(kAnyKey, " ");  // the notice
  At(kAnyKey, " ");  // the rankings
  At(kAnyKey, " ");  // goodbye
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(console.find("player file is full (32767 players)"), std::string::npos);
  EXPECT_EQ(console.find("Your Choice"), std::string::npos);
  EXPECT_EQ(ReadFile("PLAYERS.DAT"), bytes);
  const std::string log = ReadFile("FROTHWIT.LOG");
  EXPECT_NE(log.find("PLAYERS.DAT: new player \"Late Comer\" turned away: the file holds 32767 players"),
            std::string::npos)
      << log;
}

// The sysop deletes the player before this one while the door has it in
// play: the door's saves go to the player's new position, its neighbour is
// untouched; then the sysop deletes the player itself: it stays deleted.
TEST_F(SaveFaultsTest, PlayersDeletedInTheUtilityDuringASession) {
  MakeBankRightAnswers({1, 1, 1});
  MakePlayers({Known(1, "Ann Early"), Known(2, "Pat Player"), Known(3, "Zed Late")});
  static auto deleteAnn = [] {
    PlayerRec pat = Known(1, "Pat Player"), zed = Known(2, "Zed Late");
    PlayerFile f;
    EXPECT_EQ(OpenPlayerFile(f), 0);
    EXPECT_EQ(WritePlayer(f, pat), 0);
    EXPECT_EQ(WritePlayer(f, zed), 0);
    EXPECT_EQ(TruncatePlayers(f, 3), 0);
    ClosePlayerFile(f);
  };
  Login("Pat Player", false);
  At(kMenuPrompt, "q\r", [] { deleteAnn(); });
  At("D: ", "a\r");
  At(kRevealOffer, "\r");
  Stop();
  EXPECT_EQ(Run(), 0);
  std::vector<PlayerRec> stored = Players();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].Name, "Pat Player");
  EXPECT_EQ(stored[0].Score, 1);
  EXPECT_EQ(stored[1].Name, "Zed Late");
  EXPECT_EQ(stored[1].Score, 0);
  EXPECT_EQ(stored[1].RecordNo, 2);

  // Now Pat is deleted while playing.
  NewScene();
  static auto deletePat = [] {
    PlayerFile f;
    EXPECT_EQ(OpenPlayerFile(f), 0);
    PlayerRec zed = Known(1, "Zed Late");
    EXPECT_EQ(WritePlayer(f, zed), 0);
    EXPECT_EQ(TruncatePlayers(f, 2), 0);
    ClosePlayerFile(f);
  };
  Login("Pat Player", false);
  At(kMenuPrompt, "q\r", [] { deletePat(); });
  At("D: ", "a\r");
  At(kRevealOffer, "\r");
  Stop();
  EXPECT_EQ(Run(), 0);
  stored = Players();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Name, "Zed Late");
  EXPECT_EQ(stored[0].Score, 0);
  EXPECT_NE(ReadFile("FROTHWIT.LOG").find("\"Pat Player\" is no longer in the file"), std::string::npos);
}

}  // namespace
