/*
 * Checks the messages between a door and the sysop's console program, then the door's end of the
 * socket that carries them. The first group encodes and decodes frames, keys, socket names and
 * node details without a connection. The second opens the console for node 7 and plays the clients
 * from the same process and thread: a client connects and sends, DoorWaits lets the door act on
 * it, and Next reads the answer. Without those waits nothing is accepted or answered. The shell
 * test is the exception, with its watcher in a forked process because the door blocks until the
 * shell is done.
 */
#include "door/node_console.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "common/sysop_log.h"
#include "door/console_protocol.h"
#include "door/input_watch.h"
#include "door/status_bar.h"
#include "platform/process/unix_socket.h"
#include "platform/process/wait.h"
#include "tests/support/door_fixture.h"

namespace {

using namespace std::string_literals;

// ---- the messages themselves

platform::ScreenState Blank() { return platform::ScreenState{}; }

// What a frame carries: the cells, the cursor and its shape.
bool SameScreen(const platform::ScreenState& a, const platform::ScreenState& b) {
  // The cell arrays are compared as raw bytes, so a difference in colour counts as much as one in
  // the character.
  return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0 && a.cursorCol == b.cursorCol &&
         a.cursorRow == b.cursorRow && a.shapeFirst == b.shapeFirst && a.shapeLast == b.shapeLast;
}

TEST(ConsoleProtocol, FramesCarryTheChangedCellsAndRebuildTheScreen) {
  platform::ScreenState before = Blank();
  platform::ScreenState after = before;
  // Cells are indexed by row, then column, both from 0, and hold a character and its colour.
  after.cells[3][10] = {'A', 0x1E};
  after.cells[3][12] = {'B', 0x1E};  // two apart: one run
  after.cells[24][79] = {'Z', 0x70};
  after.cursorCol = 5;
  after.cursorRow = 7;
  after.shapeFirst = 0x20;

  std::string diff = EncodeFrame(before, after, false);
  // The 5 byte header is followed by runs, each with 3 bytes of row, column and count and then 2
  // bytes a cell. Columns 10 to 12 make one run of three, the unchanged column 11 included, so the
  // total is 5 + 9 + 5 = 19.
  EXPECT_EQ(diff.size(), 5u + (3 + 3 * 2) + (3 + 2)) << "two runs of changed cells, nothing else";
  platform::ScreenState rebuilt = before;
  ASSERT_TRUE(ApplyFrame(diff, rebuilt));
  EXPECT_TRUE(SameScreen(rebuilt, after));

  EXPECT_EQ(EncodeFrame(after, after, false).size(), 5u) << "an unchanged screen: the cursor alone";

  std::string whole = EncodeFrame(before, after, true);
  platform::ScreenState fromNothing = Blank();
  // A stray cell that the sender knows nothing of: a whole frame must overwrite it, where a
  // difference from before would leave it standing.
  fromNothing.cells[0][0] = {'?', 0x4F};
  ASSERT_TRUE(ApplyFrame(whole, fromNothing));
  EXPECT_TRUE(SameScreen(fromNothing, after));
  // The limit must not be reached by the payload alone, since the message also carries a type byte
  // in front.
  EXPECT_LT(whole.size(), kMaxConsoleMessage);
}

TEST(ConsoleProtocol, MalformedFramesChangeNothing) {
  // A valid header: flag 0 for a frame of changes, cursor column 0 and row 0, then the cursor
  // shape 6 and 7.
  std::string header = "\0\0\0\6\7"s;
  struct Case {
    const char* what;
    std::string payload;
  };
  // The escapes are octal: \120 is 80 and \31 is 25, one past the last column and row, and \117 is
  // 79. A run of 2 cells from column 79 would therefore leave the row. In "cells cut" 2 cells need
  // 4 bytes and get 2. The last case has a valid first run and then row 63, so a frame has to be
  // checked to its end before a cell is written.
  for (const Case& c : {
           Case{"empty", ""},
           Case{"short header", "\0\0\0"s},
           Case{"cursor off the screen", "\0\120\0\6\7"s},
           Case{"cursor row off the screen", "\0\0\31\6\7"s},
           Case{"run header cut", header + "\1\2"s},
           Case{"row 25", header + "\31\0\1AB"s},
           Case{"column 80", header + "\0\120\1AB"s},
           Case{"zero cells", header + "\0\0\0"s},
           Case{"run past the row's end", header + "\0\117\2ABCD"s},
           Case{"cells cut", header + "\0\0\2AB"s},
           Case{"a good run, then a bad one", header + "\0\0\1AB\77\0\1AB"s},
       }) {
    platform::ScreenState screen = Blank();
    EXPECT_FALSE(ApplyFrame(c.payload, screen)) << c.what;
    // This is the cell the valid first run of the last case would have turned into 'A'.
    EXPECT_EQ(screen.cells[0][0], (platform::ScreenCell{' ', 0x07})) << c.what;
    EXPECT_EQ(screen.shapeFirst, 6) << c.what;
  }
}

TEST(ConsoleProtocol, KeysMustBeWholeKeys) {
  struct Case {
    std::string keys;
    bool valid;
  };
  // A zero byte and the byte after it make one extended key, so a zero at the end is half a key.
  // The pairs with C8 and C9 are refused although they are complete. The third literal is split
  // before c because the hex escape would otherwise take that letter in as a digit.
  for (const Case& c : {Case{"a", true}, Case{"\0H"s, true},
                        Case{"ab\0\x2E"
                             "c"s,
                             true},
                        Case{"", false}, Case{"a\0"s, false}, Case{"\0"s, false},
                        Case{"\0\xC8x\0\xC9"s, false}, Case{std::string(kMaxConsoleKeys + 1, 'k'), false}}) {
    EXPECT_EQ(ValidConsoleKeys(c.keys), c.valid) << testing::PrintToString(c.keys);
  }
}

// Socket names: one per node and door directory; fw_node reads the node
// and the tag back, and takes nothing else for a door's socket.
TEST(ConsoleProtocol, SocketNamesCarryTheNodeAndTheDoorDirectory) {
  const std::string a = DirectoryTag("/srv/bbs1/doors/frothwit");
  const std::string b = DirectoryTag("/srv/bbs2/doors/frothwit");
  EXPECT_EQ(a.size(), 8u);
  // Doors in two directories may run the same node number; their differing tags keep the socket
  // names apart.
  EXPECT_NE(a, b);
  EXPECT_EQ(DirectoryTag("/srv/bbs1/doors/frothwit"), a) << "the same directory, the same tag";
  EXPECT_EQ(NodeSocketName(1, "/srv/bbs1/doors/frothwit"), "node1." + a + ".sock");
  // The number must be in its plain form, so "node01" is refused and cannot stand as a second
  // spelling of node 1. It must also fit 32 bits, which 99999999999 does not. The tag is exactly
  // eight lower case hex digits, and nothing may follow ".sock".
  const struct {
    std::string name;
    bool valid;
    int32_t node;
    const char* tag;
  } cases[] = {
      {"node1." + a + ".sock", true, 1, a.c_str()},
      {"node32767.0123abcd.sock", true, 32767, "0123abcd"},
      {"node4194304.0123abcd.sock", true, 4194304, "0123abcd"},  // a process id
      {"node-3.0123abcd.sock", true, -3, "0123abcd"},
      {"node1.sock", false, 0, ""},
      {"node01.0123abcd.sock", false, 0, ""},
      {"node1.0123ABCD.sock", false, 0, ""},
      {"node1.0123abc.sock", false, 0, ""},
      {"node.0123abcd.sock", false, 0, ""},
      {"nodex.0123abcd.sock", false, 0, ""},
      {"node99999999999.0123abcd.sock", false, 0, ""},
      {"node1.0123abcd.sock.old", false, 0, ""},
  };
  for (const auto& c : cases) {
    int32_t node = 0;
    std::string tag;
    EXPECT_EQ(ParseNodeSocketName(c.name, node, tag), c.valid) << c.name;
    // The outputs are compared for accepted names alone; what a refused name leaves in them is not
    // laid down here.
    if (c.valid) {
      EXPECT_EQ(node, c.node) << c.name;
      EXPECT_EQ(tag, c.tag) << c.name;
    }
  }
}

TEST(ConsoleProtocol, NodeInfoRoundTripsAndCutOnesAreRefused) {
  NodeInfo info;
  info.node = 3;
  // Negative minutes and the high byte in the name below check that signs and characters beyond
  // ASCII survive the trip.
  info.minutesLeft = -2;
  info.idleMinutes = 4;
  info.watcherPid = 777;
  info.local = true;
  info.name = "Ann \x8E";
  info.line = "telnet";
  info.activity = "question";
  info.doorDirectory = "/srv/bbs/doors/frothwit";
  std::string bytes = EncodeNodeInfo(info);
  NodeInfo back;
  ASSERT_TRUE(DecodeNodeInfo(bytes, back));
  EXPECT_EQ(back.node, 3);
  EXPECT_EQ(back.minutesLeft, -2);
  EXPECT_EQ(back.watcherPid, 777);
  EXPECT_TRUE(back.local);
  EXPECT_EQ(back.name, info.name);
  EXPECT_EQ(back.activity, "question");
  EXPECT_EQ(back.doorDirectory, "/srv/bbs/doors/frothwit");
  // Each length short of the full one is tried, from 0 bytes up to one byte missing, so a cut
  // inside a number or a text is covered too.
  for (size_t length = 0; length < bytes.size(); ++length)
    EXPECT_FALSE(DecodeNodeInfo(std::string_view(bytes).substr(0, length), back)) << length;
  std::string lying = bytes;
  // Four 4 byte numbers and the one byte local flag fill offsets 0 to 16, so the name's length
  // starts at 17. It now claims at least 127 bytes, more than the rest of the message holds.
  lying[17] = '\x7F';  // the name's length says more than there is
  EXPECT_FALSE(DecodeNodeInfo(lying, back));
}

// ---- the door's end of the socket

class NodeConsoleTest : public DoorFixture {
 protected:
  // The current directory is read after the base SetUp because the fixture chooses it. The run
  // directory is asserted before the console opens, so that no socket is made outside the
  // fixture's own directory.
  void SetUp() override {
    DoorFixture::SetUp();
    here_ = std::filesystem::current_path();
    runDir_ = here_ / "run";
    ASSERT_EQ(platform::RunDirectoryPath(), runDir_.string()) << "the fixture's own";
    DoorSession().UserName = "Quiz Player";
    DoorSession().TimeLeft = 30;
    DoorSession().StatusBarType = 1;
    DoorSession().LocalMode = false;
    OpenNodeConsole(7);
    // Named for the node and the door's directory (the fixture's).
    ASSERT_EQ(NodeConsolePath(), (runDir_ / ("node7." + DirectoryTag(here_.string()) + ".sock")).string());
  }
  // Some tests have already closed the console themselves, so CloseNodeConsole must bear a second
  // call. The fixture goes last, after the sockets in its directory are done with.
  void TearDown() override {
    for (int fd : clients_) platform::CloseDescriptor(fd);
    CloseNodeConsole();
    DoorFixture::TearDown();
  }

  // Connecting does not wait for the door, which takes the client up in a later wait. The
  // descriptor is kept in clients_ for TearDown to close. The check is an EXPECT because an ASSERT
  // cannot be used in a function that returns a value.
  int Connect() {
    int fd = -1;
    std::string reason;
    EXPECT_EQ(platform::ConnectLocalSocket(std::string(NodeConsolePath()), fd, reason),
              platform::ConnectResult::kConnected)
        << reason;
    clients_.push_back(fd);
    return fd;
  }
  static void Send(int fd, ConsoleMessage type, std::string_view payload = {}) {
    ASSERT_EQ(platform::SendLocalMessage(fd, ConsoleMessageText(type, payload)), platform::SendResult::kSent);
  }
  // Sends the bytes as they are, without the type byte that Send puts in front, so that empty and
  // unknown messages can be made.
  static void SendRaw(int fd, std::string_view bytes) {
    ASSERT_EQ(platform::SendLocalMessage(fd, bytes), platform::SendResult::kSent);
  }
  // The door's waits, as its loops run them (a few, since the accept and
  // the message may be seen in different ones).
  static void DoorWaits(int count = 3) {
    // A timeout of 0 lets the door handle what is pending without holding up the test.
    for (int i = 0; i < count; ++i) platform::WaitForEvent(0);
  }
  // The next message from the door: its type, or kGone / kNone.
  enum class Got { kMessage, kNone, kGone };
  static Got Next(int fd, ConsoleMessage& type, std::string& payload) {
    std::string message;
    bool cut = false;
    switch (platform::ReceiveLocalMessage(fd, message, kMaxConsoleMessage, cut)) {
      case platform::ReceiveResult::kNone:
        return Got::kNone;
      case platform::ReceiveResult::kGone:
        return Got::kGone;
      case platform::ReceiveResult::kMessage:
        break;
    }
    std::string_view body;
    // A message that cannot be split counts as kNone, which also ends the loops that read until
    // something other than kMessage comes back.
    if (!SplitConsoleMessage(message, type, body)) return Got::kNone;
    // The body is a view into the local message, so it has to be copied before the return.
    payload.assign(body);
    return Got::kMessage;
  }
  // Watches the node: the welcome, then the first (whole) frame.
  int Watcher(bool take = false) {
    int fd = Connect();
    // Built by count, the string keeps its single byte even when the flag is 0. A flag of 1 takes
    // the watch over from another watcher.
    Send(fd, ConsoleMessage::kWatch, std::string(1, take ? 1 : 0));
    DoorWaits();
    ConsoleMessage type;
    std::string payload;
    EXPECT_EQ(Next(fd, type, payload), Got::kMessage);
    EXPECT_EQ(type, ConsoleMessage::kWelcome);
    // The first frame is left unread, so that the caller can check it or apply it to its own
    // screen.
    return fd;
  }
  // Every frame waiting, applied to the watcher's screen; how many.
  int TakeFrames(int fd, platform::ScreenState& screen, bool* lastWhole = nullptr) {
    int frames = 0;
    ConsoleMessage type;
    std::string payload;
    // Frames are applied in the order sent, since a frame of changes builds on the one before it.
    // Other message types are skipped.
    while (Next(fd, type, payload) == Got::kMessage) {
      if (type != ConsoleMessage::kFrame) continue;
      EXPECT_TRUE(ApplyFrame(payload, screen));
      // The first payload byte is 1 for a whole screen. The caller gets the flag of the last frame
      // read, and its variable stays as it was when no frame came.
      if (lastWhole) *lastWhole = !payload.empty() && payload[0] == 1;
      ++frames;
    }
    return frames;
  }

  std::filesystem::path here_, runDir_;
  std::vector<int> clients_;
};

TEST_F(NodeConsoleTest, ListQueryTellsWhoPlaysAndWhat) {
  SetNodeActivity("question");
  int fd = Connect();
  Send(fd, ConsoleMessage::kQuery);
  DoorWaits();
  ConsoleMessage type;
  std::string payload;
  ASSERT_EQ(Next(fd, type, payload), Got::kMessage);
  ASSERT_EQ(type, ConsoleMessage::kInfo);
  NodeInfo info;
  ASSERT_TRUE(DecodeNodeInfo(payload, info));
  EXPECT_EQ(info.node, 7);
  EXPECT_EQ(info.name, "Quiz Player");
  EXPECT_EQ(info.minutesLeft, 30);
  EXPECT_FALSE(info.local);
  EXPECT_EQ(info.activity, "question");
  // Zero stands for nobody watching.
  EXPECT_EQ(info.watcherPid, 0);
  EXPECT_EQ(Next(fd, type, payload), Got::kGone) << "one answer, then the door closes";
}

TEST_F(NodeConsoleTest, TheSocketIsPrivateAndGoesAtTheEnd) {
  struct stat info {};
  // lstat looks at the entry itself, so a symbolic link in its place would not pass on the mode of
  // its target.
  ASSERT_EQ(lstat(runDir_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat(std::string(NodeConsolePath()).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(NodeConsolePeerAllowed(geteuid()));
  EXPECT_TRUE(NodeConsolePeerAllowed(0));
  EXPECT_FALSE(NodeConsolePeerAllowed(geteuid() + 1000));
  int watcher = Watcher();
  // The name is copied because it is needed after the close, to see that the socket is gone.
  std::string path(NodeConsolePath());
  CloseNodeConsole();
  EXPECT_FALSE(std::filesystem::exists(path));
  ConsoleMessage type;
  std::string payload;
  // Frames may still be queued ahead of the farewell, so the queue is read to its end and the last
  // type kept; kEnded must come after the rest.
  ConsoleMessage last{};
  while (Next(watcher, type, payload) == Got::kMessage) last = type;
  EXPECT_EQ(last, ConsoleMessage::kEnded) << "the watcher is told the call is over";
}

TEST_F(NodeConsoleTest, ARefusedRunDirectoryIsLoggedAndTheCallGoesOn) {
  // The console that SetUp opened has to go first, so that the empty path below can come from the
  // refused open alone.
  CloseNodeConsole();
  std::filesystem::path link = here_ / "linked";
  std::filesystem::create_directory_symlink(runDir_, link);
  setenv("FROTHWIT_RUN_DIR", link.c_str(), 1);
  common::StartSysopLog("frothwit", 7, (here_ / "sysop.log").string());
  OpenNodeConsole(7);
  common::ResetSysopLog();
  // An empty path is how a door without a console shows itself.
  EXPECT_EQ(NodeConsolePath(), "");
  std::string log = ReadFile((here_ / "sysop.log").string());
  EXPECT_NE(log.find("run directory " + link.string() + " refused (it is a symbolic link)"),
            std::string::npos)
      << log;
  DoorWaits();  // the door waits as ever
}

TEST_F(NodeConsoleTest, HostileFirstMessagesCloseOnlyTheirConnection) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The minutes are sent with the low byte first: A0 0F is 0x0FA0, which is 4000.
  std::string bigTime = ConsoleMessageText(ConsoleMessage::kTime, "\xA0\x0F\0\0"s);  // 4000 minutes
  // Each case is the first message on a new connection, and the door must close that connection
  // without an answer. The keys sent before watching are ALT-T, which would end the session if
  // they got through.
  for (const Case& c : {
           Case{"an empty datagram", ""},
           Case{"an unknown type",
                "\xFF"
                "abc"},
           Case{"a door's own message", ConsoleMessageText(ConsoleMessage::kFrame, "\0\0\0\0\0"s)},
           Case{"keys before watching", ConsoleMessageText(ConsoleMessage::kKeys, "\0\x14"s)},
           Case{"a shell's end nobody asked for",
                ConsoleMessageText(ConsoleMessage::kShellDone, "\0\0\0\0"s)},
           Case{"watch with a long payload", ConsoleMessageText(ConsoleMessage::kWatch, "\1\1")},
           Case{"watch with a strange flag", ConsoleMessageText(ConsoleMessage::kWatch, "\7")},
           Case{"watch without its flag", ConsoleMessageText(ConsoleMessage::kWatch)},
           Case{"time cut short", ConsoleMessageText(ConsoleMessage::kTime, "\5\0\0"s)},
           Case{"no time at all", ConsoleMessageText(ConsoleMessage::kTime, "\0\0\0\0"s)},
           Case{"too much time", bigTime},
           Case{"kick with a payload", ConsoleMessageText(ConsoleMessage::kKick, "x")},
           Case{"longer than any message", std::string(3 * kMaxConsoleMessage, '\1')},
       }) {
    int fd = Connect();
    SendRaw(fd, c.bytes);
    DoorWaits();
    ConsoleMessage type;
    std::string payload;
    EXPECT_EQ(Next(fd, type, payload), Got::kGone) << c.what;
    EXPECT_FALSE(platform::KeyPressed()) << c.what << ": no key reached the door";
    EXPECT_EQ(DoorSession().TimeLeft, 30) << c.what;
    EXPECT_FALSE(NodeConsoleWatched()) << c.what;
  }
  // A client that connects and says nothing holds nothing up: more come
  // than the door keeps waiting, and a query still gets its answer.
  for (int i = 0; i < 6; ++i) Connect();
  DoorWaits();
  int fd = Connect();
  Send(fd, ConsoleMessage::kQuery);
  DoorWaits();
  ConsoleMessage type;
  std::string payload;
  ASSERT_EQ(Next(fd, type, payload), Got::kMessage);
  EXPECT_EQ(type, ConsoleMessage::kInfo);
}

TEST_F(NodeConsoleTest, AWatcherSeesTheScreenAndOnlyWhatChanged) {
  DrawStatusBar(1);
  DoorLocalWrite("Your Choice (Q, L, I, S) [Q]: ");
  int fd = Watcher();
  DoorWaits(1);
  platform::ScreenState seen = Blank();
  bool whole = false;
  // Several waits have passed since the watch began, yet one frame is waiting, because the screen
  // did not change in between.
  EXPECT_EQ(TakeFrames(fd, seen, &whole), 1);
  EXPECT_TRUE(whole) << "the first frame is the whole screen";
  EXPECT_TRUE(SameScreen(seen, platform::Screen()));

  DoorWaits();
  EXPECT_EQ(TakeFrames(fd, seen), 0) << "nothing changed: nothing sent";

  DoorLocalWrite("q");
  DoorWaits();
  ConsoleMessage type;
  std::string payload;
  ASSERT_EQ(Next(fd, type, payload), Got::kMessage);
  ASSERT_EQ(type, ConsoleMessage::kFrame);
  // The frame has the 5 byte header, which also carries the moved cursor, then a run header of 3
  // bytes and one cell of 2.
  EXPECT_EQ(payload.size(), 5u + 3 + 2) << "one changed cell";
  ASSERT_TRUE(ApplyFrame(payload, seen));
  EXPECT_TRUE(SameScreen(seen, platform::Screen()));
}

TEST_F(NodeConsoleTest, AStuckWatcherNeverHoldsTheDoorAndCatchesUpWhole) {
  int fd = Watcher();
  platform::ScreenState seen = Blank();
  TakeFrames(fd, seen);
  // The watcher reads nothing while the screen changes again and again.
  for (int i = 0; i < 3000; ++i) {
    // With nobody reading, the socket fills up. The door must then drop frames and go on, since
    // blocking in a send would hang this loop.
    DoorLocalWrite(std::to_string(i) + "\r\n");
    DoorWaits(1);
  }
  // A full socket is not taken for a watcher that has gone.
  EXPECT_TRUE(NodeConsoleWatched());
  bool whole = false;
  // Reading the backlog makes room again. The screen rebuilt from it may be out of date, as later
  // frames were lost, and changes based on a lost frame could not repair it; hence the whole frame
  // expected next.
  TakeFrames(fd, seen, &whole);
  DoorWaits(1);
  int more = TakeFrames(fd, seen, &whole);
  EXPECT_EQ(more, 1);
  EXPECT_TRUE(whole) << "after frames were lost the watcher gets the whole screen";
  EXPECT_TRUE(SameScreen(seen, platform::Screen()));
}

TEST_F(NodeConsoleTest, TheWatchersKeysAreTheSysopsKeys) {
  int fd = Watcher();
  EXPECT_TRUE(NodeConsoleWatched());
  EXPECT_FALSE(NoLocalKeyCanCome()) << "a watcher can type";
  Send(fd, ConsoleMessage::kKeys, "\0H"s);  // Up
  DoorWaits();
  std::string date;
  // ClockLast is brought up to the current minute, so that the poll below counts no minute and the
  // step from 30 to 31 comes from the Up key alone.
  GetClockTexts(DoorSession().ClockLast, date);
  uint8_t key = 0;
  DoorReadKey(key);
  EXPECT_EQ(DoorSession().TimeLeft, 31);
  // Rows count from 0 here, so 24 is the bottom line of the screen.
  EXPECT_NE(platform::RowText(24).find("Timeleft: 31"), std::string::npos);

  // What the door takes for no key at all is dropped, and the watch goes on.
  for (const std::string& bad : {"\0"s, "x\0"s, "\0\xC8pasted\0\xC9"s, std::string(kMaxConsoleKeys + 1, 'k')})
    Send(fd, ConsoleMessage::kKeys, bad);
  // As a first message, an empty or unknown one costs the client its connection; from an accepted
  // watcher it is ignored.
  SendRaw(fd, "");
  SendRaw(fd, "\xEE\x01\x02");
  Send(fd, ConsoleMessage::kWatch, "\1");
  // No shell was asked for, so this answer has nothing to finish and must be dropped.
  Send(fd, ConsoleMessage::kShellDone, "\0\0\0\0"s);
  DoorWaits();
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_TRUE(NodeConsoleWatched());

  Send(fd, ConsoleMessage::kKeys, "\0\x14"s);  // ALT-T
  DoorWaits();
  DoorReadKey(key);
  EXPECT_EQ(key, 20);
  EXPECT_TRUE(DoorSession().EndRequest);
}

TEST_F(NodeConsoleTest, ASecondWatcherIsRefusedUnlessItTakesOver) {
  int first = Watcher();
  int second = Connect();
  // Flag 0 asks to watch without taking over, which is refused while the first watcher is there.
  Send(second, ConsoleMessage::kWatch, "\0"s);
  DoorWaits();
  ConsoleMessage type;
  std::string payload;
  ASSERT_EQ(Next(second, type, payload), Got::kMessage);
  ASSERT_EQ(type, ConsoleMessage::kRefused);
  int32_t pid = 0, uid = -1;
  // The refusal names the present watcher: its process id at offset 0, its user id at 4, and from
  // 8 on the time it began. Both ids are this test's own, as the first watcher lives in the same
  // process.
  ASSERT_TRUE(ReadInt32(payload, 0, pid));
  ASSERT_TRUE(ReadInt32(payload, 4, uid));
  EXPECT_EQ(pid, getpid());
  EXPECT_EQ(static_cast<unsigned>(uid), geteuid());
  EXPECT_EQ(payload.substr(8), "10:00") << "since when";
  EXPECT_EQ(Next(second, type, payload), Got::kGone);

  int third = Watcher(true);
  EXPECT_TRUE(NodeConsoleWatched());
  bool taken = false;
  while (Next(first, type, payload) == Got::kMessage) taken = taken || type == ConsoleMessage::kTaken;
  EXPECT_TRUE(taken) << "the first watcher is told who took over";
  EXPECT_EQ(Next(first, type, payload), Got::kGone);
  Send(third, ConsoleMessage::kKeys, "k");
  DoorWaits();
  EXPECT_TRUE(platform::KeyPressed());

  // Gone without a word (killed): the call goes on without a watcher.
  platform::CloseDescriptor(third);
  // The third client was the last one added. It is closed by hand above, so it leaves the list;
  // otherwise TearDown would close the same descriptor number again, which by then may belong to
  // something else.
  clients_.pop_back();
  DoorWaits();
  EXPECT_FALSE(NodeConsoleWatched());
}

// The sysop's side of a shell: a watcher in a process of its own that
// answers the door's request to run the shell with the shell's status,
// after the screen the door showed before it; then it waits for the end.
pid_t ShellWatcher(const std::string& path, int32_t status) {
  pid_t child = fork();
  // The parent gets the child's process id, or -1 when the fork failed. The child stays below and
  // leaves through _exit, so the test program's exit handlers do not run twice.
  if (child != 0) return child;
  int fd = -1;
  std::string reason;
  if (platform::ConnectLocalSocket(path, fd, reason) != platform::ConnectResult::kConnected) _exit(10);
  platform::SendLocalMessage(fd, ConsoleMessageText(ConsoleMessage::kWatch, "\0"s));
  platform::ScreenState seen{};
  for (;;) {
    // The exit codes tell the test where the watcher stopped: 10 for no connection, 11 for silence
    // from the door, 12 for a shell request that came before its screen, and 0 when the door
    // closed the connection.
    if (!platform::WaitReadable(fd, 10000)) _exit(11);
    std::string message;
    bool cut = false;
    if (platform::ReceiveLocalMessage(fd, message, kMaxConsoleMessage, cut) == platform::ReceiveResult::kGone)
      _exit(0);
    if (message.empty()) continue;
    std::string_view payload = std::string_view(message).substr(1);
    // Frames are kept up with from the start, so that seen is the current screen when the shell
    // request comes.
    if (message[0] == static_cast<char>(ConsoleMessage::kFrame)) ApplyFrame(payload, seen);
    if (message[0] != static_cast<char>(ConsoleMessage::kShell)) continue;
    std::string row;
    // Index 1 is the second screen row, where the shell's notice is expected.
    for (const platform::ScreenCell& cell : seen.cells[1]) row += static_cast<char>(cell.ch);
    if (row.find("Type EXIT to return from DOS shell.") == std::string::npos) _exit(12);
    usleep(200 * 1000);  // the shell runs a while
    std::string answer;
    AppendInt32(answer, status);
    platform::SendLocalMessage(fd, ConsoleMessageText(ConsoleMessage::kShellDone, answer));
  }
}

TEST_F(NodeConsoleTest, ALT_DRunsTheShellOnTheWatchersTerminalWithTheMinutesHeld) {
  std::string date;
  GetClockTexts(DoorSession().ClockLast, date);
  pid_t watcher = ShellWatcher(std::string(NodeConsolePath()), 2);
  // The child needs real time to connect, so the loop gives it up to 1000 turns of a millisecond
  // and lets the door look for it on each.
  for (int i = 0; i < 1000 && !NodeConsoleWatched(); ++i) {
    platform::WaitForEvent(0);
    usleep(1000);
  }
  ASSERT_TRUE(NodeConsoleWatched());
  Type("\0\x20"s);  // ALT-D
  uint8_t key = 0;
  int64_t before = platform::ClockMillis();
  DoorReadKey(key);
  // More than a minute must have passed on the door's clock, or the unchanged TimeLeft below would
  // prove nothing.
  ASSERT_GT(platform::ClockMillis() - before, 60 * 1000) << "the door's clock ran on while it waited";
  EXPECT_TRUE(InOrder({"Type EXIT to return from DOS shell.", "Exec status: 2"}));
  // A second poll, since a minute wrongly left over from the shell would be counted here.
  DoorReadKey(key);
  EXPECT_EQ(DoorSession().TimeLeft, 30) << "no minute counted for the shell";
  // The watcher leaves its loop when the door's end closes, so the console has to close before the
  // wait for the child.
  CloseNodeConsole();
  int status = -1;
  waitpid(watcher, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the watcher's end: " << status;
}

TEST_F(NodeConsoleTest, KickAndTimeActAsTheSysopKeys) {
  std::string date;
  GetClockTexts(DoorSession().ClockLast, date);
  DrawStatusBar(1);
  struct Case {
    int32_t minutes;
    int16_t left;
    bool ends;
  };
  // The cases build on one another: 30 + 5 = 35, 35 - 10 = 25, and 25 - 25 = 0, where running out
  // of time also asks for the end of the session.
  for (const Case& c : {Case{5, 35, false}, Case{-10, 25, false}, Case{-25, 0, true}}) {
    int fd = Connect();
    std::string payload;
    AppendInt32(payload, c.minutes);
    Send(fd, ConsoleMessage::kTime, payload);
    DoorWaits();
    ConsoleMessage type;
    std::string answer;
    ASSERT_EQ(Next(fd, type, answer), Got::kMessage);
    EXPECT_EQ(type, ConsoleMessage::kDone);
    int32_t left = 0;
    ASSERT_TRUE(ReadInt32(answer, 0, left));
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(DoorSession().TimeLeft, c.left);
    EXPECT_NE(platform::RowText(24).find("Timeleft: " + std::to_string(c.left)), std::string::npos);
    EXPECT_EQ(DoorSession().EndRequest, c.ends) << c.minutes;
  }
  // The last time case set this flag, so it is cleared to show that the kick sets it by itself.
  DoorSession().EndRequest = false;
  int fd = Connect();
  Send(fd, ConsoleMessage::kKick);
  DoorWaits();
  ConsoleMessage type;
  std::string answer;
  ASSERT_EQ(Next(fd, type, answer), Got::kMessage);
  EXPECT_EQ(type, ConsoleMessage::kDone);
  uint8_t key = 0;
  // The kick is confirmed to the client first and works as a queued key, which takes effect when
  // the door next reads one.
  DoorReadKey(key);
  EXPECT_EQ(key, 20) << "ALT-T";
  EXPECT_TRUE(DoorSession().EndRequest);
}

}  // namespace
