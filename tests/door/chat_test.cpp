// Sysop chat: entered with ALT-C through the watch step, in local mode and
// with a caller on a telnet socket; the bytes the caller gets, the local
// screen, word wrap, the repaint of an ANSI caller's screen, and the ways a
// chat ends.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "door/fossil_link.h"
#include "door/input_watch.h"
#include "door/status_bar.h"
#include "door/sysop_chat.h"
#include "platform/line/caller_line.h"
#include "screenkit/text_helpers.h"
#include "tests/support/door_fixture.h"

namespace {

using namespace std::string_literals;

// An ALT key arrives as a zero byte and a scan code. The s suffix keeps the leading zero; a plain
// C string would end there and be empty.
const std::string kAltC = "\0\x2e"s;
const std::string kChatStart = "\r\nSYSOP has entered chat mode at 10:00...\r\n\r\n\r\n";
const std::string kChatEnd = "\n\r\nSYSOP exiting from chat mode at 10:00.\r\n";
const std::string kLocalHint = " [Press ALT-C to exit chat]";

// Starts each test in local mode with 42 minutes left and status bar 1 drawn. CallerOnTheLine
// turns the session into a remote one. The bytes meant for the caller collect in `caller`, while
// `console` holds the local output.
class ChatTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    DoorSession().LocalMode = true;
    DoorSession().UserName = "Chatty Caller";
    DoorSession().TimeLeft = 42;
    DoorSession().BaudRate = 38400;
    DoorSession().StatusBarType = 1;
    DrawStatusBar(1);
    std::string date;
    // Fills ClockLast with the present time text; the date is only the call's second output and is
    // not used.
    GetClockTexts(DoorSession().ClockLast, date);
    DoorCaptureCaller(&caller);
  }
  void TearDown() override {
    // Capturing ends before the fixture goes, since the target string is a member of it.
    DoorCaptureCaller(nullptr);
    platform::CloseLine();
    // -1 marks an end that was never opened, was handed to the line or is already closed, so no
    // descriptor is closed twice.
    for (int fd : pair_)
      if (fd >= 0) close(fd);
    DoorFixture::TearDown();
  }

  // A caller on a telnet socket; the door's end is inherited and closed by
  // the line at the end.
  void CallerOnTheLine(uint8_t graphics) {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair_), 0);
    ASSERT_TRUE(platform::OpenTelnetLine(pair_[0]));
    // The line owns this end from here on and TearDown must not close it as well.
    pair_[0] = -1;
    DoorSession().LocalMode = false;
    DoorSession().ComPort = 1;
    DoorSession().Graphics = graphics;
  }
  void CallerTypes(const std::string& bytes) {
    // An ASSERT in a helper leaves only the helper. The test goes on after a failed write, though
    // it is marked as failed.
    ASSERT_EQ(write(pair_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CallerHangsUp() {
    close(pair_[1]);
    pair_[1] = -1;
  }

  // The sysop's keys: ALT-C and then `keys` at once, `later` (when given)
  // five seconds on; one watch step takes the ALT-C and runs the chat.
  uint8_t Chat(const std::string& keys, const std::string& later = "") {
    Type(kAltC + keys);
    // The delay gives the chat time to work through what the caller sent before the sysop's
    // closing ALT-C arrives.
    if (!later.empty()) platform::PushKeysAt(platform::ClockMillis() + 5000, later);
    // A result of 1 means the watch step has no key for the game: the chat used up everything
    // typed.
    uint8_t key = 0;
    DoorReadKey(key);
    return key;
  }

  static std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  }

  std::string caller;
  int pair_[2] = {-1, -1};
};

TEST_F(ChatTest, LocalChatInPlainText) {
  DoorWrite("Your Choice: ");
  // The backspace is echoed as back, blank, back, so "Hi" becomes "H!", and the carriage return is
  // echoed with a line feed.
  EXPECT_EQ(Chat("Hi\b!\rok" + kAltC), 1);
  EXPECT_EQ(console, "Your Choice: " + "\r\nSYSOP has entered chat mode at 10:00..."s + kLocalHint +
                         "\r\n\r\n\r\n" + "Hi\b \b!\r\nok" + kChatEnd);
  EXPECT_EQ(caller, "") << "local mode sends nothing";
  // The rows follow from the line ends: the prompt is on row 1 and the start message on row 2.
  // Three line ends lead to row 5 for "H!", and "ok" is on row 6. The exit text opens with two
  // line feeds, so it stands on row 8 and leaves the cursor on row 9.
  EXPECT_EQ(Row(1).substr(0, 13), "Your Choice: ");
  EXPECT_EQ(Row(2), PadRight("SYSOP has entered chat mode at 10:00..." + kLocalHint, 80));
  EXPECT_EQ(Row(5).substr(0, 3), "H! ");
  EXPECT_EQ(Row(6).substr(0, 3), "ok ");
  EXPECT_EQ(Row(8), PadRight("SYSOP exiting from chat mode at 10:00.", 80));
  EXPECT_EQ(LocalCursorRow(), 9);
  EXPECT_EQ(Row(25).substr(0, 14), " Chatty Caller");
  EXPECT_FALSE(DoorSession().EndRequest);
  EXPECT_EQ(DoorSession().TimeLeft, 42);
}

// Sysop and caller take turns within one pass of the chat loop: one key of
// each side per pass.
TEST_F(ChatTest, RemoteAnsiChatColorsBothSidesAndPaintsTheScreenBack) {
  CallerOnTheLine(1);
  // The caller's screen before the chat, as the local mirror shows it.
  platform::ResetScreen();
  // FastWrite counts columns and rows from 0, so row 23 here is the screen's row 24. GotoXY, Row
  // and Attr count from 1, column first in GotoXY and Attr.
  FastWrite(0, 0, 0x1F, "Hello");
  FastWrite(0, 1, 0x0E, Repeat("0123456789", 8));
  FastWrite(0, 2, 0x8C, "Blink");
  FastWrite(0, 3, 0x07, "|" + std::string(78, ' ') + "|");  // a frame reaching column 80
  FastWrite(0, 23, 0x07, "Last");
  DrawStatusBar(1);
  GotoXY(12, 10);
  // A copy taken before the chat, for comparing cell by cell once the repaint is done.
  platform::ScreenState before = platform::Screen();

  // With one key of each side per pass the order is H, y, i, o and then the caller's line end. The
  // line feed after the carriage return adds no second line.
  CallerTypes("yo\r\n");
  EXPECT_EQ(Chat("Hi", kAltC), 1);

  std::string repaint = "\033[2J\033[1;1H\033[0m";
  // Attribute 0x1F is white on blue, hence 1;37 and 44. The rest of the row is blank, so one blank
  // and an erase to the end of the line stand for all of it.
  repaint += "\033[1;37m\033[44mHello\033[0;37m\033[40m \033[K\r\n";
  // This row fills all 80 columns and the cursor wraps by itself; a line end here would skip a
  // row. The framed row 4 works the same way, and its inner blanks are sent because column 80 is
  // in use.
  repaint += "\033[1;33m\033[40m" + Repeat("0123456789", 8);
  // Bit 7 of 0x8C is blink. Each blinking character gets its full colour and a reset of its own,
  // since only a reset turns the blink off again.
  for (char c : "Blink"s) repaint += "\033[1;31m\033[40m\033[5m"s + c + "\033[0m";
  repaint += "\033[0;37m\033[40m \033[K\r\n";
  repaint += "|" + std::string(78, ' ') + "|";
  repaint += Repeat(" \033[K\r\n", 19);  // rows 5 to 23
  repaint += "Last \033[K";              // the last row takes no line end
  repaint += "\033[10;12H";
  // The sysop's keys are green and the caller's blue. The colour is sent ahead of every key, even
  // when the same side typed the one before.
  EXPECT_EQ(caller, "\033[0m\033[2J\033[1;31m" + kChatStart +
                        "\033[0;32mH\033[0;34my\033[0;32mi\033[0;34mo\033[0;34m\r\n\033[1;31m" + kChatEnd +
                        "\033[0m\033[0;37m" + repaint)
      << Printable(caller);
  EXPECT_TRUE(InOrder({"chat mode at 10:00..." + kLocalHint + "\r\n"}))
      << "the hint is on the local console only";

  // The mirror of the repaint gives the local screen back as it was.
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(Row(row), Row(before, row)) << "row " << row;
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(Attr(platform::Screen(), col, row), Attr(before, col, row)) << col << "," << row;
  }
  // The status bar's row is no part of the repaint and has to come through the chat unchanged.
  EXPECT_EQ(Row(25), Row(before, 25));
  EXPECT_EQ(Attr(platform::Screen(), 1, 25), 0x70);
  EXPECT_EQ(LocalCursorCol(), 12);
  EXPECT_EQ(LocalCursorRow(), 10);
  EXPECT_FALSE(DoorSession().EndRequest);
}

TEST_F(ChatTest, PlainCallerGetsNoEscapesAndNoRepaint) {
  CallerOnTheLine(0);
  DoorWrite("Your Choice: ");
  CallerTypes("a\bb");
  // The keys alternate as Y, a, e, backspace, s, b. Both sides write on one line, so the caller's
  // backspace wipes out the sysop's e.
  EXPECT_EQ(Chat("Yes" + kAltC), 1);
  EXPECT_EQ(caller, "Your Choice: " + kChatStart + "Yae\b \bsb" + kChatEnd) << Printable(caller);
  EXPECT_EQ(caller.find('\033'), std::string::npos);
}

struct WrapCase {
  const char* label;
  std::string typed;
  std::string sent;  // what the typing produced, from the first key on
  std::string firstRow, secondRow;
};

// The break comes when column 77 is filled and the cursor is at 78. For 70 a's, a blank and 6 b's
// it goes back 7 to the blank in column 71, writes 8 blanks over 71 to 78 and types the word again
// on the next line. With no usable blank it goes back 28 columns to column 50, erases nothing, and
// the line feed comes before the carriage return.
TEST_F(ChatTest, WordWrapNearTheRightMargin) {
  const WrapCase cases[] = {
      {"no blank: the line breaks after the 77th character", std::string(80, 'x'),
       std::string(77, 'x') + std::string(28, '\b') + "\n\r" + "xxx", std::string(77, 'x'), "xxx"},
      {"the last word moves to the next line", std::string(70, 'a') + " " + std::string(6, 'b') + "c",
       std::string(70, 'a') + " " + std::string(6, 'b') + std::string(7, '\b') + std::string(8, ' ') +
           "\r\n" + std::string(6, 'b') + "c",
       std::string(70, 'a'), "bbbbbbc"},
      {"a blank left of column 51 does not count", std::string(40, 'a') + " " + std::string(39, 'b'),
       std::string(40, 'a') + " " + std::string(36, 'b') + std::string(28, '\b') + "\n\r" + "bbb",
       std::string(40, 'a') + " " + std::string(36, 'b'), "bbb"},
      {"a blank at column 77 leaves an empty word", std::string(76, 'a') + " z",
       std::string(76, 'a') + " " + "\b" + "  " + "\r\n" + "z", std::string(76, 'a'), "z"},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.label);
    NewScene();
    platform::ResetScreen();
    DrawStatusBar(1);
    Chat(c.typed + kAltC);
    size_t start = console.find(kLocalHint + "\r\n\r\n\r\n");
    ASSERT_NE(start, std::string::npos);
    // Skips the hint and the three line ends behind it, 6 bytes, to reach the first echoed key.
    start += kLocalHint.size() + 6;
    EXPECT_EQ(Printable(console.substr(start, c.sent.size())), Printable(c.sent));
    // The exit text must follow directly, which proves that the wrap sent nothing beyond c.sent.
    EXPECT_EQ(console.substr(start + c.sent.size(), kChatEnd.size()), kChatEnd);
    // Comparing the full 80 columns also catches remains of a word that was moved down.
    EXPECT_EQ(Row(5), PadRight(c.firstRow, 80));
    EXPECT_EQ(Row(6), PadRight(c.secondRow, 80));
  }
}

TEST_F(ChatTest, TheCallersWordWrapsOnBothScreens) {
  CallerOnTheLine(0);
  // The sixth b fills column 77 and sets off the wrap; the seventh is typed on the new line, so
  // row 6 ends up with all seven.
  CallerTypes(std::string(70, 'a') + " " + std::string(7, 'b'));
  Chat("", kAltC);
  EXPECT_NE(caller.find(std::string(6, 'b') + std::string(7, '\b') + std::string(8, ' ') + "\r\n" +
                        std::string(6, 'b') + "b" + kChatEnd),
            std::string::npos)
      << Printable(caller);
  EXPECT_EQ(Row(5), PadRight(std::string(70, 'a'), 80));
  EXPECT_EQ(Row(6), PadRight(std::string(7, 'b'), 80));
}

TEST_F(ChatTest, AltTShowsCharacter20AndEndsChatAndSession) {
  CallerOnTheLine(1);
  EXPECT_EQ(Chat("\0\x14"s), 1);
  EXPECT_TRUE(DoorSession().EndRequest);
  // The comparison covers everything sent, so it also shows that neither the exit message nor a
  // repaint follows.
  EXPECT_EQ(caller, "\033[0m\033[2J\033[1;31m" + kChatStart + "\033[0;32m\x14");
}

TEST_F(ChatTest, TimeRunningOutEndsTheChatWithoutTheExitMessage) {
  // The Down key takes off the last minute. The chat ends on that key, so the text queued behind
  // it is not echoed.
  DoorSession().TimeLeft = 1;
  Chat(
      "\0P"s
      "never shown");
  EXPECT_EQ(DoorSession().TimeLeft, 0);
  EXPECT_TRUE(DoorSession().EndRequest);
  EXPECT_EQ(console.find("exiting"), std::string::npos);
  EXPECT_EQ(console.find("never"), std::string::npos);
  EXPECT_NE(Row(25).find("Timeleft: 0 "), std::string::npos);
}

TEST_F(ChatTest, SysopKeysActInChatAndOthersAreIgnored) {
  // Up twice, Down, ALT-L, F1, Shift-Tab, ALT-F1.
  Chat(
      "\0H\0H\0P\0&\0;\0\x0f"s
      "k"
      "\0h"s +
      kAltC);
  // 42 plus two for Up and minus one for Down; the other keys leave the time alone.
  EXPECT_EQ(DoorSession().TimeLeft, 43);
  EXPECT_FALSE(DoorSession().LocalKeyFlag) << "ALT-L is not a chat key";
  EXPECT_TRUE(InOrder({kLocalHint + "\r\n\r\n\r\nk" + kChatEnd}));
  EXPECT_NE(Row(25).find("Timeleft: 43 "), std::string::npos) << "the bar is drawn at the end of the chat";
}

TEST_F(ChatTest, AltSAndAltBInChat) {
  // In the keys below, the pieces of the string are kept apart because "\x30a" would be read as
  // one hex escape. The s on the last piece covers the whole joined literal and keeps its zero
  // bytes. ALT-B changes the bar, the first ALT-S turns snoop off and the second turns it on
  // again.
  DoorSession().AltStatusBarType = 2;
  Chat(
      "\0\x30"
      "a"
      "\0\x1f"
      "b"
      "\0\x1f"
      "c"s +
      kAltC);
  EXPECT_EQ(DoorSession().StatusBarType, 2);
  // The bar of type 2 takes two rows, 24 and 25, which leaves 23 for the text.
  EXPECT_EQ(DoorSession().BottomRow, 23);
  EXPECT_TRUE(DoorSession().Snoop);
  EXPECT_EQ(console.find('b'), std::string::npos) << "nothing shows while snoop is off";
  EXPECT_EQ(Row(24).substr(0, 20), " Name: Chatty Caller");
}

TEST_F(ChatTest, HangUpEndsTheChatAndTheSession) {
  for (bool sysopTyping : {false, true}) {
    SCOPED_TRACE(sysopTyping);
    NewScene();
    // The second round needs a new socket pair, so the line and the caller's end of the last round
    // are released first.
    platform::CloseLine();
    if (pair_[1] >= 0) close(pair_[1]);
    caller.clear();
    CallerOnTheLine(1);
    CallerTypes("bye");
    CallerHangsUp();
    // With 300 keys waiting, the sysop's side still has plenty to send when the line is lost; the
    // other round has the chat idle.
    EXPECT_EQ(Chat(sysopTyping ? std::string(300, 's') : std::string()), 1);
    EXPECT_TRUE(DoorSession().EndRequest);
    EXPECT_FALSE(CarrierDetected());
    EXPECT_EQ(console.find("exiting"), std::string::npos);
    // What the caller typed before hanging up may be lost with the line.
    EXPECT_TRUE(InOrder({kLocalHint, "Carrier Lost...\r\n"})) << Printable(console);
  }
}

TEST_F(ChatTest, AGoneKeyboardLeavesTheChat) {
  // The keys typed after this are still read. Only when they run out does the missing keyboard end
  // the chat, this time with the exit message.
  KeyboardGone();
  Type(kAltC + "hi");
  uint8_t key = 0;
  DoorReadKey(key);
  EXPECT_TRUE(InOrder({kLocalHint + "\r\n\r\n\r\nhi" + kChatEnd}));
  EXPECT_TRUE(DoorSession().EndRequest) << "local mode: nobody can type any more";
}

}  // namespace
