// What the file layer refuses to write to (links of other users, links to
// nothing or to devices, devices, pipes, directories), the stale temporary
// files of dead writers, and when two paths name one file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/files/dos_files.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// The names below are relative to the scratch directory, dir_, which is the working directory
// during a test.
class WriteSafetyTest : public ScratchDirTest {};

TEST_F(WriteSafetyTest, TextWritesGoOnlyToRegularFilesAndSafeLinks) {
  Put("target.txt", "old\r\n");
  mkfifo("pipe", 0600);
  fs::create_directory("dir");
  fs::create_symlink("target.txt", "good-link");
  fs::create_symlink("missing.txt", "dangling-link");
  fs::create_symlink("/dev/null", "device-link");
  fs::create_symlink("pipe", "pipe-link");
  struct Case {
    const char* path;
    bool written;
  };
  // A link is judged by what it leads to: a regular file may be written through it, while nothing,
  // a device or a pipe may not. A name that does not exist yet is fine unless it is a link.
  const Case cases[] = {
      {"target.txt", true},   {"new.txt", true},    {"good-link", true}, {"dangling-link", false},
      {"device-link", false}, {"pipe-link", false}, {"pipe", false},     {"dir", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // An empty refusal means the path may be written; TextCreate must agree with it, returning 0
    // or 5.
    EXPECT_EQ(platform::WriteRefusal(c.path).empty(), c.written);
    platform::TextWriter writer;
    int result = platform::TextCreate(writer, c.path);
    EXPECT_EQ(result, c.written ? 0 : 5);
    if (result == 0) {
      EXPECT_EQ(platform::TextWriteLine(writer, "new"), 0);
      EXPECT_EQ(platform::TextCommit(writer), 0);
    }
  }
  // Written twice, directly and through good-link, which must still be a link: the commit changes
  // the target's contents and does not replace the link. TextWriteLine adds the CR LF.
  EXPECT_EQ(Get("target.txt"), "new\r\n");
  EXPECT_TRUE(fs::is_symlink("good-link"));
  EXPECT_TRUE(fs::is_fifo("pipe"));
  EXPECT_TRUE(fs::is_symlink("device-link"));
  EXPECT_FALSE(fs::exists("missing.txt"));
  // A copy and a record file refuse the same way.
  EXPECT_EQ(platform::CopyFileKeepTime("target.txt", "device-link"), 5);
  platform::RecordFile records;
  EXPECT_EQ(platform::RecordOpen(records, "pipe-link", 65), 5);
}

TEST_F(WriteSafetyTest, LinkOwnedByAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  Put("PLAYERS.DAT", std::string(65, '\0'));
  Put("sysop-file", "precious\r\n");
  fs::create_symlink("sysop-file", "BULL.ASC");
  // lchown changes the link itself and leaves its target with root, so the refusal can only come
  // from the link's owner.
  ASSERT_EQ(lchown("BULL.ASC", 65534, 65534), 0);
  EXPECT_NE(platform::WriteRefusal("BULL.ASC").find("owned by another user"), std::string::npos);
  platform::TextWriter writer;
  EXPECT_EQ(platform::TextCreate(writer, "BULL.ASC"), 5);
  EXPECT_EQ(Get("sysop-file"), "precious\r\n");
  fs::rename("PLAYERS.DAT", "real.dat");
  fs::create_symlink("real.dat", "PLAYERS.DAT");
  ASSERT_EQ(lchown("PLAYERS.DAT", 65534, 65534), 0);
  platform::RecordFile records;
  EXPECT_EQ(platform::RecordOpen(records, "PLAYERS.DAT", 65), 5);
}

// The number of a process that has ended.
int DeadPid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  // Reaping the child matters: until then it stays a zombie whose number still counts as an
  // existing process.
  waitpid(pid, nullptr, 0);
  return pid;
}

// Moves access and modification time back from now, so a test need not wait for a file to grow
// old.
void Age(const std::string& path, int seconds) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST_F(WriteSafetyTest, StaleTemporaryFilesOfDeadWritersAreRemovedAtTheNextWrite) {
  const std::string dead = std::to_string(DeadPid()), alive = std::to_string(getpid());
  struct Case {
    std::string name;
    int age;
    bool removed;
  };
  // The number after .fw is the writer's process. A dead writer's file goes at 120 seconds but not
  // at 5, a running writer's stays at 120 and goes at 7200, and a name without a number is judged
  // by age alone.
  const Case cases[] = {
      {".BULL.ASC.fw" + dead + ".a1b2c3", 120, true},    // writer gone a while
      {".BULL.ASC.fw" + dead + ".d4e5f6", 5, false},     // just now: maybe another machine's
      {".BULL.ASC.fw" + alive + ".g7h8i9", 120, false},  // writer still running
      {".BULL.ASC.fw" + alive + ".j1k2l3", 7200, true},  // no write takes an hour
      {".BULL.ASC.Xy12Zq", 120, false},                  // an older name: waits for the hour
      {".BULL.ASC.Ab34Cd", 7200, true},
      {".BULL.ANS.fw" + dead + ".m4n5o6", 120, false},  // another file's
  };
  for (const Case& c : cases) {
    Put(c.name, "part");
    // Aged after writing, since writing sets the modification time to now.
    Age(c.name, c.age);
  }
  platform::TextWriter writer;
  ASSERT_EQ(platform::TextCreate(writer, "BULL.ASC"), 0);
  EXPECT_EQ(platform::TextWriteLine(writer, "rankings"), 0);
  ASSERT_EQ(platform::TextCommit(writer), 0);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(c.name), !c.removed) << c.name;
}

TEST_F(WriteSafetyTest, SameFileByInodeOrByNameInTheSameDirectory) {
  Put("PLAYERS.DAT", "x");
  fs::create_hard_link("PLAYERS.DAT", "hard");
  fs::create_symlink("PLAYERS.DAT", "soft");
  fs::create_directory("sub");
  // Links lead to the same inode, which settles the first two. Names without a file have no inode
  // to compare, so the directory and the name, without regard to case, decide.
  EXPECT_TRUE(platform::SameDosFile("hard", "PLAYERS.DAT"));
  EXPECT_TRUE(platform::SameDosFile("soft", "PLAYERS.DAT"));
  EXPECT_TRUE(platform::SameDosFile("players.dat", "PLAYERS.DAT"));
  EXPECT_TRUE(platform::SameDosFile("sub/../gameinfo.fw", "GAMEINFO.FW"));  // neither exists yet
  EXPECT_TRUE(platform::SameDosFile(dir_ + "/LOCK.FW", "LOCK.FW"));
  // The same name in another directory is a different file.
  EXPECT_FALSE(platform::SameDosFile("sub/PLAYERS.DAT", "PLAYERS.DAT"));
  EXPECT_FALSE(platform::SameDosFile("BULL.ASC", "PLAYERS.DAT"));
}

}  // namespace
