// A delete killed at any moment: the utility deletes a player of a file of
// 30 000 in a child process that is killed after a delay swept over the
// whole operation; afterwards the file is the old one or the whole new one,
// byte for byte, never a player twice or a torn end.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "editor/record_operations.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

constexpr int kPlayers = 30000;
constexpr int32_t kDeleted = 700;  // inside the second run of records moved
constexpr int kKills = 60;

class CompactionKills : public EditorTest {
 protected:
  // Forks a child that opens the files itself, says it is ready, deletes
  // player kDeleted when told to go and ends. Returns its pid; `go` is the
  // pipe end that starts it.
  pid_t StartDeleter(int& go) {
    int ready[2], start[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(start), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      close(start[1]);
      CloseQuestionFile(Ed().questionFile);
      ClosePlayerFile(Ed().playerFile);
      bool opened = OpenEditorFiles();
      char byte = opened ? 'r' : 'f';
      if (write(ready[1], &byte, 1) != 1 || read(start[0], &byte, 1) != 1) _exit(3);
      _exit(opened && DeletePlayerAt(kDeleted) == 0 ? 0 : 2);
    }
    close(ready[1]);
    close(start[0]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'r');
    close(ready[0]);
    go = start[1];
    return pid;
  }
};

TEST_F(CompactionKills, ADeleteKilledAnywhereLeavesTheOldFileOrTheWholeNewOne) {
  std::vector<PlayerRec> players = SamplePlayers(kPlayers);
  const std::string before = PlayerFileBytes(players);
  players.erase(players.begin() + (kDeleted - 1));
  const std::string after = PlayerFileBytes(players);
  OpenFiles({}, {});
  PutFile(kPlayersFileName, before);

  // How long one delete takes from the go to the child's end.
  int go = -1;
  pid_t pid = StartDeleter(go);
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(write(go, "g", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const auto whole = std::chrono::steady_clock::now() - started;
  close(go);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(FileBytes(kPlayersFileName), after);

  int old = 0, done = 0;
  for (int i = 0; i < kKills; ++i) {
    PutFile(kPlayersFileName, before);
    pid = StartDeleter(go);
    ASSERT_EQ(write(go, "g", 1), 1);
    std::this_thread::sleep_for(whole * i / (kKills - 10));  // the last kills come after the end
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(go);
    const std::string bytes = FileBytes(kPlayersFileName);
    if (bytes == before) {
      ++old;
    } else {
      ASSERT_EQ(bytes.size(), after.size()) << "kill " << i;
      ASSERT_TRUE(bytes == after) << "kill " << i << ": neither the old file nor the new one";
      ++done;
    }
  }
  // The sweep reached from before the delete to after it.
  EXPECT_GT(old, 0);
  EXPECT_GT(done, 0);

  // What the killed deletes began beside the file stands in no later
  // delete's way.
  PutFile(kPlayersFileName, before);
  ClosePlayerFile(Ed().playerFile);
  ASSERT_EQ(OpenPlayerFile(Ed().playerFile), 0);
  ASSERT_EQ(DeletePlayerAt(kDeleted), 0);
  EXPECT_EQ(FileBytes(kPlayersFileName), after);
}

}  // namespace
}  // namespace editor_test
