/*
 * Exercises the helpers for a program's run directory and its local sockets against the real file
 * system and kernel. Each test gets a fresh directory under /tmp, so paths and permission bits are
 * its own. The message test plays listener, client and accepted end in one thread, which works
 * because connecting does not wait for the accept, and an accept or receive with nothing waiting
 * returns at once.
 */
#include "platform/process/unix_socket.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class UnixSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/fw_socket_test_XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static mode_t Mode(const fs::path& path) {
    struct stat info {};
    // lstat looks at the path itself, so a symbolic link there would not lend its target's mode.
    lstat(path.c_str(), &info);
    return info.st_mode & 0777;
  }

  fs::path dir_;
};

// Sets or clears an environment variable for one test.
struct EnvSetting {
  // An existing value is copied before the change, because setenv may invalidate the text getenv
  // pointed to. A null value unsets the variable, which an empty one does not.
  EnvSetting(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvSetting() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // Kept as a pointer, so the name must outlive this object; the string literals used here do.
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST_F(UnixSocketTest, RunDirectoryComesFromTheEnvironmentInOrder) {
  struct Case {
    const char* runDir;
    const char* runtime;
    std::string expected;
  };
  std::string fallback = "/tmp/frothwit-" + std::to_string(getuid());
  // An empty variable counts as unset. The first variable is used as it stands, the second gets
  // /frothwit appended, and the fallback carries the user number.
  for (const Case& c :
       {Case{"/srv/bbs/run", "/run/user/7", "/srv/bbs/run"},
        Case{nullptr, "/run/user/7", "/run/user/7/frothwit"}, Case{"", "/run/user/7", "/run/user/7/frothwit"},
        Case{nullptr, nullptr, fallback}, Case{"", "", fallback}}) {
    // Both go out of scope at the end of each round and put the old values back, so no case sees
    // another's environment.
    EnvSetting run("FROTHWIT_RUN_DIR", c.runDir);
    EnvSetting runtime("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(platform::RunDirectoryPath(), c.expected)
        << (c.runDir ? c.runDir : "(unset)") << " / " << (c.runtime ? c.runtime : "(unset)");
  }
}

TEST_F(UnixSocketTest, RunDirectoryIsMadePrivateAndUnsafeOnesAreRefused) {
  fs::path made = dir_ / "run";
  EXPECT_EQ(platform::PrepareRunDirectory(made, false), "no such directory");
  EXPECT_FALSE(fs::exists(made));
  EXPECT_EQ(platform::PrepareRunDirectory(made, true), "");
  EXPECT_EQ(Mode(made), 0700u);

  fs::path open = dir_ / "open";
  fs::create_directory(open);
  // Set by hand because the umask would trim a mode given at creation.
  chmod(open.c_str(), 0777);
  EXPECT_EQ(platform::PrepareRunDirectory(open, true), "");
  EXPECT_EQ(Mode(open), 0700u) << "an own directory others could enter is tightened";

  fs::path link = dir_ / "link";
  // The target is the directory accepted above, so only the link itself can be the reason for
  // refusing.
  fs::create_directory_symlink(made, link);
  EXPECT_EQ(platform::PrepareRunDirectory(link, true), "it is a symbolic link");

  fs::path file = dir_ / "file";
  std::ofstream(file) << "x";
  EXPECT_EQ(platform::PrepareRunDirectory(file, true), "it is not a directory");

  if (geteuid() == 0) {  // only root can give a directory away
    fs::path foreign = dir_ / "foreign";
    fs::create_directory(foreign);
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_NE(platform::PrepareRunDirectory(foreign, true).find("belongs to user"), std::string::npos);
  }
}

TEST_F(UnixSocketTest, ListeningReplacesOnlyADeadProgramsSocket) {
  std::string path = dir_ / "node1.sock";
  std::string reason;
  int first = platform::ListenLocalSocket(path, reason);
  ASSERT_GE(first, 0) << reason;
  EXPECT_EQ(Mode(path), 0600u);

  // A live listener keeps its socket.
  EXPECT_EQ(platform::ListenLocalSocket(path, reason), -1);
  EXPECT_EQ(reason, "another program is listening on it");

  // Its program died (the file stays behind): the next one takes the path.
  platform::CloseDescriptor(first);
  int fd = -1;
  // Closing does not unlink the path, so the file is there but nobody answers: stale, unlike a
  // path with no file at all, which is missing.
  EXPECT_EQ(platform::ConnectLocalSocket(path, fd, reason), platform::ConnectResult::kStale);
  int second = platform::ListenLocalSocket(path, reason);
  ASSERT_GE(second, 0) << reason;
  EXPECT_EQ(platform::ConnectLocalSocket(path, fd, reason), platform::ConnectResult::kConnected);
  platform::CloseDescriptor(fd);
  platform::CloseDescriptor(second);

  // Anything that is not a socket is never removed.
  std::string plain = dir_ / "node2.sock";
  std::ofstream(plain) << "keep";
  EXPECT_EQ(platform::ListenLocalSocket(plain, reason), -1);
  EXPECT_EQ(reason, "a file that is not a socket is in the way");
  EXPECT_TRUE(fs::exists(plain));

  EXPECT_EQ(platform::ConnectLocalSocket(dir_ / "node3.sock", fd, reason), platform::ConnectResult::kMissing);
}

TEST_F(UnixSocketTest, MessagesKeepTheirBoundsAndTheirSender) {
  std::string path = dir_ / "node1.sock";
  std::string reason;
  int listener = platform::ListenLocalSocket(path, reason);
  ASSERT_GE(listener, 0) << reason;
  platform::PeerCredentials peer;
  EXPECT_EQ(platform::AcceptLocalConnection(listener, peer), -1) << "nobody is waiting: no block";

  int client = -1;
  ASSERT_EQ(platform::ConnectLocalSocket(path, client, reason), platform::ConnectResult::kConnected);
  int served = platform::AcceptLocalConnection(listener, peer);
  ASSERT_GE(served, 0);
  // Both ends belong to this process, so the credentials must be its own.
  EXPECT_EQ(peer.uid, geteuid());
  EXPECT_EQ(peer.pid, getpid());

  std::string message;
  bool cut = false;
  EXPECT_EQ(platform::ReceiveLocalMessage(served, message, 16, cut), platform::ReceiveResult::kNone);
  EXPECT_EQ(platform::SendLocalMessage(client, "one"), platform::SendResult::kSent);
  EXPECT_EQ(platform::SendLocalMessage(client, ""), platform::SendResult::kSent);
  // Longer than the limit of 16 given to the receiver: 16 bytes arrive, cut is set, and the other
  // 24 are dropped, as the receive after the close below finds nothing left.
  EXPECT_EQ(platform::SendLocalMessage(client, std::string(40, 'x')), platform::SendResult::kSent);
  EXPECT_EQ(platform::ReceiveLocalMessage(served, message, 16, cut), platform::ReceiveResult::kMessage);
  EXPECT_EQ(message, "one");
  EXPECT_FALSE(cut);
  EXPECT_EQ(platform::ReceiveLocalMessage(served, message, 16, cut), platform::ReceiveResult::kMessage);
  EXPECT_EQ(message, "") << "an empty message is not the end";
  EXPECT_EQ(platform::ReceiveLocalMessage(served, message, 16, cut), platform::ReceiveResult::kMessage);
  EXPECT_EQ(message.size(), 16u);
  EXPECT_TRUE(cut);

  // A peer that takes nothing: sending fails at once instead of waiting.
  platform::SendResult result = platform::SendResult::kSent;
  // The client reads nothing, so the queue fills up and the loop stops at the first result other
  // than kSent. The bound keeps a failing test from running for ever.
  for (int i = 0; i < 100000 && result == platform::SendResult::kSent; ++i)
    result = platform::SendLocalMessage(served, std::string(4000, 'f'));
  EXPECT_EQ(result, platform::SendResult::kFull);

  platform::CloseDescriptor(client);
  EXPECT_EQ(platform::ReceiveLocalMessage(served, message, 16, cut), platform::ReceiveResult::kGone);
  EXPECT_EQ(platform::SendLocalMessage(served, "late"), platform::SendResult::kGone);
  platform::CloseDescriptor(served);
  platform::CloseDescriptor(listener);
}

}  // namespace
