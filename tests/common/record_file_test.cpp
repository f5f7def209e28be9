// PLAYERS.DAT and QUESTION.DAT operations on real files, and many processes
// appending and rewriting records of one file at once.
#include "common/record_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/file_lock_guard.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Drives the player and question files on disk, checking returned codes, record positions and file
// sizes. Creating a new file leaves a placeholder as record 0, so records appended to it start at
// 1. The single-process tests cover edges such as torn tails, bad positions and lock depth. The
// last test forks children that run RunChild on one shared file, then the parent reads the result
// back. ChildPlayer builds a record from three numbers and Consistent rebuilds it from what was
// read, which exposes mixed writes.
class RecordFileTest : public ScratchDirTest {};

PlayerRec Player(int16_t recordNo, const std::string& name, int32_t score) {
  PlayerRec p;
  p.RecordNo = recordNo;
  p.Name = name;
  p.Score = score;
  p.LastDate = "01/02/2024";
  return p;
}

TEST_F(RecordFileTest, CreatedFilesHoldTheirPlaceholderOnly) {
  PlayerFile players;
  EXPECT_EQ(OpenPlayerFile(players), 2);
  ASSERT_EQ(CreatePlayerFile(players, DoorEmptyPlayer()), 0);
  QuestionFile questions;
  EXPECT_EQ(OpenQuestionFile(questions), 2);
  ASSERT_EQ(CreateQuestionFile(questions, EmptyQuestion()), 0);
  EXPECT_EQ(fs::file_size("PLAYERS.DAT"), 65u);
  EXPECT_EQ(fs::file_size("QUESTION.DAT"), 483u);

  int32_t count;
  ASSERT_EQ(PlayerRecordCount(players, count), 0);
  EXPECT_EQ(count, 1);  // no players: the first caller gets record 1
  QuestionRec q;
  ASSERT_EQ(ReadQuestion(questions, 0, q), 0);
  EXPECT_EQ(q, EmptyQuestion());
  ClosePlayerFile(players);
  CloseQuestionFile(questions);
}

TEST_F(RecordFileTest, WriteGoesToRecordNoAndAppendChoosesThePosition) {
  PlayerFile f;
  ASSERT_EQ(CreatePlayerFile(f, EmptyPlayer()), 0);
  PlayerRec first = Player(0, "First Caller", 5);  // RecordNo 0 on purpose: append sets it
  ASSERT_EQ(AppendPlayer(f, first), 0);
  EXPECT_EQ(first.RecordNo, 1);
  PlayerRec second = Player(1, "Second Caller", 7);  // a stale guess of the position
  ASSERT_EQ(AppendPlayer(f, second), 0);
  // Record 1 is already taken, so trusting the guess would overwrite the first player. Append
  // picks the end of the file and stores that position in the caller's record.
  EXPECT_EQ(second.RecordNo, 2);

  PlayerRec read;
  ASSERT_EQ(ReadPlayer(f, 2, read), 0);
  EXPECT_EQ(read, second);  // RecordNo 2 in the file too

  second.Score = 99;
  ASSERT_EQ(WritePlayer(f, second), 0);
  ASSERT_EQ(ReadPlayer(f, 2, read), 0);
  EXPECT_EQ(read.Score, 99);
  ASSERT_EQ(ReadPlayer(f, 1, read), 0);
  EXPECT_EQ(read, first);

  // A negative number has no place in the file: the write returns 101 and the count stays at 3,
  // the placeholder and two players.
  PlayerRec bad = Player(-5, "Broken", 0);
  EXPECT_EQ(WritePlayer(f, bad), 101);
  int32_t count;
  ASSERT_EQ(PlayerRecordCount(f, count), 0);
  EXPECT_EQ(count, 3);
  ClosePlayerFile(f);
}

TEST_F(RecordFileTest, ReadPastTheEndFailsAndKeepsTheBuffer) {
  QuestionFile f;
  ASSERT_EQ(CreateQuestionFile(f, EmptyQuestion()), 0);
  QuestionRec q;
  q.QuestionLine1 = "kept";
  EXPECT_EQ(ReadQuestion(f, 1, q), 100);
  EXPECT_EQ(q.QuestionLine1, "kept");
  CloseQuestionFile(f);
}

TEST_F(RecordFileTest, PartialRecordAtTheEndIsNeitherCountedNorRead) {
  {
    std::ofstream out("PLAYERS.DAT", std::ios::binary);
    for (int16_t i = 0; i < 3; ++i) {
      PlayerBytes b = EncodePlayer(Player(i, "P" + std::to_string(i), i));
      out.write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    out << "torn tail";
  }
  PlayerFile f;
  ASSERT_EQ(OpenPlayerFile(f), 0);
  int32_t count;
  ASSERT_EQ(PlayerRecordCount(f, count), 0);
  EXPECT_EQ(count, 3);
  PlayerRec p;
  EXPECT_EQ(ReadPlayer(f, 3, p), 100);
  PlayerRec added = Player(0, "Added", 1);
  ASSERT_EQ(AppendPlayer(f, added), 0);
  // The file held 3 * 65 + 9 = 204 bytes, which is three whole records. The new one goes to offset
  // 195, over the torn tail, and ends at 260.
  EXPECT_EQ(added.RecordNo, 3);
  EXPECT_EQ(fs::file_size("PLAYERS.DAT"), 4u * 65);
  ClosePlayerFile(f);
}

TEST_F(RecordFileTest, LowerCaseFileServesAsTheDataFile) {
  {
    std::ofstream out("question.dat", std::ios::binary);
    QuestionRec q;
    q.QuestionLine1 = "from the lower-case file";
    QuestionBytes b = EncodeQuestion(q);
    out.write(reinterpret_cast<const char*>(b.data()), b.size());
  }
  QuestionFile f;
  ASSERT_EQ(CreateQuestionFile(f, EmptyQuestion()), 0);  // opens, does not create
  QuestionRec q;
  ASSERT_EQ(ReadQuestion(f, 0, q), 0);
  EXPECT_EQ(q.QuestionLine1, "from the lower-case file");
  CloseQuestionFile(f);
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(RecordFileTest, ManyRecordsAtOnceStopAtTheEnd) {
  PlayerFile f;
  ASSERT_EQ(CreatePlayerFile(f, DoorEmptyPlayer()), 0);
  for (int i = 1; i <= 5; ++i) {
    PlayerRec p = Player(0, "P" + std::to_string(i), i);
    ASSERT_EQ(AppendPlayer(f, p), 0);
  }
  std::ofstream("PLAYERS.DAT", std::ios::binary | std::ios::app) << "partial";
  std::vector<PlayerRec> got;
  ASSERT_EQ(ReadPlayers(f, 1, 3, got), 0);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].Name, "P3");
  ASSERT_EQ(ReadPlayers(f, 4, 100, got), 0);  // only the whole records 4 and 5
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].RecordNo, 5);
  // Starting right at the count of 6 is a success with no records, unlike ReadPlayer, which
  // returns 100 there. A negative start is still an error.
  ASSERT_EQ(ReadPlayers(f, 6, 10, got), 0);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(ReadPlayers(f, -1, 10, got), 100);
  ClosePlayerFile(f);
}

TEST_F(RecordFileTest, TruncateKeepsTheFirstRecords) {
  QuestionFile f;
  ASSERT_EQ(CreateQuestionFile(f, EmptyQuestion()), 0);
  for (int i = 0; i < 5; ++i) {
    QuestionRec q;
    ASSERT_EQ(AppendQuestion(f, q), 0);
  }
  // The argument is a record count that includes the placeholder: of records 0 to 5, records 0 to
  // 2 remain.
  ASSERT_EQ(TruncateQuestions(f, 3), 0);
  int32_t count;
  ASSERT_EQ(QuestionRecordCount(f, count), 0);
  EXPECT_EQ(count, 3);
  CloseQuestionFile(f);
}

// Each child appends its own players and rewrites them again and again,
// through two opens of the file, while it reads records of the others. A
// record is consistent when its name repeats its numeric fields, so a torn
// record (half one write, half another) shows.
constexpr int kChildren = 16;
constexpr int kPlayersPerChild = 40;

// Derives the fields from three numbers. Child 2, item 7, version 27 gives the name
// c02-i007-v00027, BeersToday 27 % 13 = 1 and ten letters B as LastDate. RecordNo is left to the
// caller.
PlayerRec ChildPlayer(int child, int item, int version) {
  PlayerRec p;
  char name[36];
  std::snprintf(name, sizeof name, "c%02d-i%03d-v%05d", child, item, version);
  p.Name = name;
  p.TotalBeers = child;
  p.LastQuestion = item;
  p.Score = version;
  p.BeersToday = static_cast<uint8_t>(version % 13);
  p.LastDate = std::string(10, static_cast<char>('A' + version % 26));
  return p;
}

bool Consistent(const PlayerRec& p) {
  if (p.RecordNo == 0) return false;
  return p == [&] {
    PlayerRec expected = ChildPlayer(p.TotalBeers, p.LastQuestion, p.Score);
    // The number is copied before the comparison, so a record at the wrong position passes here
    // and callers must check RecordNo themselves.
    expected.RecordNo = p.RecordNo;
    return expected;
  }();
}

int RunChild(int child) {
  PlayerFile appender, updater;
  // The return values 10 to 16 tell which step failed and become the child's exit status.
  if (OpenPlayerFile(appender) != 0 || OpenPlayerFile(updater) != 0) return 10;
  std::mt19937 random(static_cast<unsigned>(child) * 7919u);
  std::vector<PlayerRec> mine;
  for (int item = 0; item < kPlayersPerChild; ++item) {
    PlayerRec p = ChildPlayer(child, item, 0);
    if (AppendPlayer(appender, p) != 0) return 11;
    mine.push_back(p);
    for (int k = 0; k < 3; ++k) {
      PlayerRec& own = mine[random() % mine.size()];
      PlayerRec next = ChildPlayer(child, own.LastQuestion, own.Score + 1);
      next.RecordNo = own.RecordNo;
      if (WritePlayer(updater, next) != 0) return 12;
      // Remembered after the write has succeeded, so the final check compares the file with the
      // last version stored.
      own = next;

      int32_t count;
      // The child has already appended a player, so with the placeholder the count is at least 2
      // and the modulo below cannot divide by zero. A count of 2 gives n = 1.
      if (PlayerRecordCount(updater, count) != 0 || count < 2) return 13;
      int32_t n = 1 + static_cast<int32_t>(random() % (count - 1));
      PlayerRec seen;
      if (ReadPlayer(updater, n, seen) != 0) return 14;
      // The record may belong to another child that is rewriting it right now, yet it must read as
      // one complete version with its own number.
      if (!Consistent(seen) || seen.RecordNo != n) return 15;
    }
  }
  // No other child writes these records, so an older version here means a lost update. The updates
  // went through the other open and must be visible through this one.
  for (const PlayerRec& own : mine) {
    PlayerRec seen;
    if (ReadPlayer(appender, own.RecordNo, seen) != 0 || !(seen == own)) return 16;
  }
  ClosePlayerFile(appender);
  ClosePlayerFile(updater);
  return 0;
}

// The guard holds the whole-file lock for its scope and gives it back
// exactly once, early or at the end; on a file that is not open it holds
// nothing and gives nothing back.
TEST_F(RecordFileTest, FileLockGuardHoldsTheLockForItsScope) {
  PlayerFile f;
  ASSERT_EQ(CreatePlayerFile(f, EmptyPlayer()), 0);
  {
    FileLockGuard lock(f);
    EXPECT_TRUE(lock.Locked());
    EXPECT_EQ(f.file.fileLockDepth, 1);
    EXPECT_EQ(lock.Release(), 0);
    EXPECT_FALSE(lock.Locked());
    EXPECT_EQ(lock.Release(), 0);
    EXPECT_EQ(f.file.fileLockDepth, 0);
    EXPECT_EQ(LockPlayerFile(f), 0);  // a lock taken after the release is not the guard's
  }
  // The guard is destroyed by now. A second unlock in its destructor would have brought the depth
  // to 0 and dropped the manual lock.
  EXPECT_EQ(f.file.fileLockDepth, 1);
  EXPECT_EQ(UnlockPlayerFile(f), 0);
  {
    FileLockGuard lock(f);
    EXPECT_EQ(f.file.fileLockDepth, 1);
  }
  EXPECT_EQ(f.file.fileLockDepth, 0);
  ClosePlayerFile(f);
  FileLockGuard none(f);
  EXPECT_FALSE(none.Locked());
  EXPECT_NE(none.result, 0);
  EXPECT_EQ(none.Release(), 0);
}

TEST_F(RecordFileTest, ManyProcessesAppendAndUpdateAtOnce) {
  PlayerFile f;
  ASSERT_EQ(CreatePlayerFile(f, DoorEmptyPlayer()), 0);
  // Closed before the forks, so that the children inherit no open handle of this file and share no
  // file position.
  ClosePlayerFile(f);

  std::vector<pid_t> children;
  for (int child = 0; child < kChildren; ++child) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // _exit ends the child here. Returning instead would carry it on into the fixture's teardown
    // while its siblings still use the file.
    if (pid == 0) _exit(RunChild(child));
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "child failed";
  }

  ASSERT_EQ(OpenPlayerFile(f), 0);
  int32_t count;
  ASSERT_EQ(PlayerRecordCount(f, count), 0);
  // 16 * 40 players and the placeholder make 641 records, with no gap or tail in the size.
  EXPECT_EQ(count, 1 + kChildren * kPlayersPerChild);
  EXPECT_EQ(fs::file_size("PLAYERS.DAT"), static_cast<uintmax_t>(count) * 65);
  std::set<std::pair<int, int>> seen;
  for (int32_t n = 1; n < count; ++n) {
    PlayerRec p;
    ASSERT_EQ(ReadPlayer(f, n, p), 0);
    EXPECT_EQ(p.RecordNo, n);
    EXPECT_TRUE(Consistent(p)) << "record " << n << ": " << p.Name;
    // No pair seen twice, and 640 pairs at the end, mean that appends neither repeated a player
    // nor lost one.
    EXPECT_TRUE(seen.insert({p.TotalBeers, p.LastQuestion}).second) << "duplicate " << p.Name;
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kChildren * kPlayersPerChild));
  ClosePlayerFile(f);
}

}  // namespace
