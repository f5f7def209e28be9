// Finding the caller's character set at the start: a terminal on a pty
// that answers cursor requests as a UTF-8 terminal, as a CP437 terminal,
// not at all, or too late; and the switches that skip the question.
#include "door/charset_probe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "door/caller_input.h"
#include "door/command_line.h"
#include "door/fossil_link.h"
#include "platform/process/clock.h"
#include "tests/support/caller_pty.h"
#include "tests/support/door_fixture.h"

namespace {

// The caller's terminal: the cells the door's bytes draw, its cursor, and
// its answers to ESC [ 6 n.
class FakeTerminal {
 public:
  FakeTerminal(bool utf8, bool answers) : utf8_(utf8), answers_(answers) {}

  // Bytes from the door; returns the terminal's answers.
  std::string Feed(std::string_view bytes) {
    // A test can read this count to tell whether the door sent anything at all.
    fed += bytes.size();
    std::string reply;
    for (char c : bytes) {
      unsigned char ch = static_cast<unsigned char>(c);
      // The parser state outlives the call, so an escape sequence cut in two by a read still
      // parses when its second half arrives in the next Feed.
      if (state_ == kEsc) {
        state_ = ch == '[' ? kCsi : kText;
        params_.clear();
        continue;
      }
      if (state_ == kCsi) {
        // A byte of 0x40 or above ends the sequence and is its command; the lower ones, digits and
        // semicolons, gather in params_. For ESC [ 5 ; 1 0 H that leaves "5;10" with 'H' as the
        // final byte.
        if (ch >= 0x40) {
          Act(ch, reply);
          state_ = kText;
        } else {
          params_.push_back(c);
        }
        continue;
      }
      if (ch == 0x1B) {
        state_ = kEsc;
      } else if (!utf8_ || (ch & 0xC0) != 0x80) {
        // This is the difference the probe measures. In CP437 mode each byte fills a cell and
        // moves the cursor, so a two-byte UTF-8 character such as C3 A9 moves it two columns. In
        // UTF-8 mode the second byte has the form 10xxxxxx and does not move it, so the cursor
        // goes one column.
        cells_[{row, col}] = std::string(1, c);
        ++col;
      } else {
        // The lead byte has already moved the cursor on, so its cell is the one to the left.
        cells_[{row, col - 1}] += c;  // the rest of a UTF-8 character
      }
    }
    return reply;
  }

  // What stands in the cells of the row from `from` to `to`, "" for cells
  // never drawn.
  std::string Cells(int r, int from, int to) const {
    std::string out;
    for (int c = from; c <= to; ++c) {
      auto it = cells_.find({r, c});
      // A cell never drawn reads as one blank, the same as a cell overwritten with a space.
      out += it == cells_.end() ? " " : it->second;
    }
    return out;
  }

  int row = 5, col = 10;
  size_t fed = 0;  // bytes the door sent

 private:
  // Carries out a finished sequence: report, save, restore or move the cursor. Other commands,
  // such as colours, change nothing here. The report goes out as row, then column, both counted
  // from 1 like the starting position 5;10.
  void Act(unsigned char final, std::string& reply) {
    if (final == 'n' && params_ == "6" && answers_)
      reply += "\033[" + std::to_string(row) + ";" + std::to_string(col) + "R";
    if (final == 's') saved_ = {row, col};
    if (final == 'u') std::tie(row, col) = saved_;
    if (final == 'H') {
      size_t semi = params_.find(';');
      row = atoi(params_.substr(0, semi).c_str());
      col = atoi(params_.substr(semi + 1).c_str());
    }
  }

  enum { kText, kEsc, kCsi } state_ = kText;
  bool utf8_;
  bool answers_;
  std::string params_;
  std::pair<int, int> saved_{1, 1};
  std::map<std::pair<int, int>, std::string> cells_;
};

// Puts a remote ANSI caller on a pty behind the door. A test either runs a FakeTerminal on a
// second thread while the probe waits, or plays the caller by hand with CallerSends and FromDoor.
class CharsetProbe : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    ASSERT_TRUE(caller_.Open());
    DoorSession().LocalMode = false;
    DoorSession().ComPort = 1;
    DoorSession().Graphics = 1;
  }
  void TearDown() override {
    // The thread reads and writes caller_, so it has to be joined before the pty closes.
    StopTerminal();
    caller_.Close();
    DoorFixture::TearDown();
  }

  // The terminal runs beside the door on the real clock, answering as
  // its bytes arrive.
  void RunTerminal(FakeTerminal& terminal) {
    platform::UseRealClock();
    // Set before the thread starts, or its loop could see false and end at once.
    running_ = true;
    // The thread holds a reference to the test's local terminal and there is no lock. StopTerminal
    // must therefore run before the test reads the terminal's cells and before that local goes out
    // of scope.
    thread_ = std::thread([this, &terminal] {
      while (running_) {
        std::string got = FromDoor(20);
        std::string reply = terminal.Feed(got);
        if (!reply.empty()) CallerSends(reply);
      }
    });
  }
  void StopTerminal() {
    running_ = false;
    // The joinable check lets TearDown call this again after a test has done so, or when no
    // terminal was ever started.
    if (thread_.joinable()) thread_.join();
  }

  std::string FromDoor(int waitMs) { return caller_.Received(waitMs); }
  void CallerSends(const std::string& bytes) { caller_.Types(bytes); }
  // The caller's next key, waiting a little for it.
  uint8_t NextKey() {
    // Up to 50 tries of 2 ms each, about a tenth of a second. Real time passes for the pty and the
    // simulated clock is moved along with it. A key of 0 or 1 counts as no key, and 1 is the
    // result when nothing came.
    for (int i = 0; i < 50; ++i) {
      uint8_t key = 1;
      FossilReadChar(key);
      if (key > 1) return key;
      usleep(2000);
      platform::AdvanceSimulatedClock(2);
    }
    return 1;
  }

  CallerPty caller_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

TEST_F(CharsetProbe, AUtf8TerminalMovesOneColumn) {
  FakeTerminal terminal(true, true);
  RunTerminal(terminal);
  EXPECT_EQ(ProbeCallerCharset(), CallerCharset::kUtf8);
  // Gives the thread time to read what the probe sent last, the blanking and the cursor's return,
  // before it is stopped.
  usleep(50000);
  StopTerminal();
  EXPECT_EQ(terminal.Cells(5, 10, 12), "   ") << "the character is blanked";
  EXPECT_EQ(terminal.row, 5);
  EXPECT_EQ(terminal.col, 10) << "the cursor stands where it stood";
}

TEST_F(CharsetProbe, ACp437TerminalShowsTwoCharacters) {
  FakeTerminal terminal(false, true);
  RunTerminal(terminal);
  EXPECT_EQ(ProbeCallerCharset(), CallerCharset::kCp437);
  usleep(50000);
  StopTerminal();
  EXPECT_EQ(terminal.Cells(5, 10, 12), "   ");
  EXPECT_EQ(terminal.col, 10);
}

TEST_F(CharsetProbe, NoAnswerWithinHalfASecondIsCp437) {
  // No terminal runs here, so the question stays unanswered and the whole wait has to pass, with
  // less than 100 ms on top.
  int64_t start = platform::ClockMillis();
  EXPECT_EQ(ProbeCallerCharset(), CallerCharset::kCp437);
  int64_t waited = platform::ClockMillis() - start;
  EXPECT_GE(waited, kCharsetProbeWaitMs);
  EXPECT_LT(waited, kCharsetProbeWaitMs + 100);
  FakeTerminal terminal(false, false);
  // The bytes have been waiting on the pty; a terminal made afterwards replays them to show where
  // the blanks and the cursor ended up.
  terminal.Feed(FromDoor(50));
  EXPECT_EQ(terminal.Cells(5, 10, 12), "   ") << "blanked over the saved cursor";
  EXPECT_EQ(terminal.col, 10);
}

TEST_F(CharsetProbe, LateAnswersAreNeverKeys) {
  EXPECT_EQ(ProbeCallerCharset(), CallerCharset::kCp437);
  CallerSends("\033[5;10R");
  // The second answer is cut before its final R. NextKey must give nothing for the unfinished
  // piece, and the R that comes next must complete the answer and not count as a key, which leaves
  // only the x.
  CallerSends("\033[5;11");
  EXPECT_EQ(NextKey(), 1) << "no key from the answers";
  CallerSends("Rx");
  EXPECT_EQ(NextKey(), 'x');
}

TEST_F(CharsetProbe, KeysTypedDuringTheProbeAreKept) {
  // The q is on the line before any answer, so the probe reads it first and has to keep it for the
  // next key read.
  CallerSends("q");
  FakeTerminal terminal(true, true);
  RunTerminal(terminal);
  EXPECT_EQ(ProbeCallerCharset(), CallerCharset::kUtf8);
  StopTerminal();
  EXPECT_EQ(NextKey(), 'q');
}

// When the question is asked at all.
struct ChoiceCase {
  const char* name;
  std::vector<std::string> switches;
  bool local;
  uint8_t graphics;
  CallerCharset charset;
  bool asks;
};

class CharsetChoice : public CharsetProbe, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(CharsetChoice, FollowsTheSwitchesAndAsksOnlyAnAnsiCaller) {
  const ChoiceCase& c = GetParam();
  std::vector<std::string> args = {"frothwit", "DOOR.SYS"};
  for (const std::string& s : c.switches) args.push_back(s);
  // The pointers are taken only once args is complete, because another push_back could move the
  // strings they point into.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  DoorSession().LocalMode = c.local;
  DoorSession().Graphics = c.graphics;
  FakeTerminal terminal(true, true);
  RunTerminal(terminal);
  ChooseCallerCharset();
  // Joining the thread first makes its last writes to fed and the cells visible here.
  StopTerminal();
  EXPECT_EQ(DoorSession().Charset, c.charset);
  EXPECT_EQ(terminal.fed > 0, c.asks) << "the question goes to the caller";
  EXPECT_EQ(terminal.Cells(5, 10, 12), "   ");
  EXPECT_EQ(console.find(" Caller's terminal takes ") != std::string::npos, c.asks) << console;
}

// The terminal in these cases would answer as UTF-8, so a row that expects kCp437 shows that a
// switch, a plain caller or local mode settled the matter without it. In local mode even /UTF8
// leaves kCp437 in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharsetChoice,
    ::testing::Values(
        ChoiceCase{"ansi_caller_asked", {}, false, 1, CallerCharset::kUtf8, true},
        ChoiceCase{"utf8_switch", {"/UTF8"}, false, 1, CallerCharset::kUtf8, false},
        ChoiceCase{"cp437_switch", {"/cp437"}, false, 1, CallerCharset::kCp437, false},
        ChoiceCase{"cp437_wins_over_utf8", {"/UTF8", "-CP437"}, false, 1, CallerCharset::kCp437, false},
        ChoiceCase{"plain_caller_not_asked", {}, false, 0, CallerCharset::kCp437, false},
        ChoiceCase{"plain_caller_utf8_switch", {"/UTF8"}, false, 0, CallerCharset::kUtf8, false},
        ChoiceCase{"local_not_asked", {}, true, 1, CallerCharset::kCp437, false},
        ChoiceCase{"local_keeps_cp437_with_utf8_switch", {"/UTF8"}, true, 1, CallerCharset::kCp437, false}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

}  // namespace
