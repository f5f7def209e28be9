// The local keyboard: scripted keys, terminal bytes through a pipe standing
// in for the terminal, the escape delay, type-ahead and the Insert toggle.
#include "platform/terminal/keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/platform_reset.h"
#include "platform/process/clock.h"
#include "platform/process/wait.h"

namespace platform {
namespace {

using namespace std::string_literals;

// The keyboard functions take no object, so their state is shared by the whole process and has to
// be reset around each test. With the simulated clock, waits move the time forward without really
// taking it.
class Keyboard : public testing::Test {
 protected:
  void SetUp() override {
    ResetPlatform();
    UseSimulatedClock(2024, 6, 15, 12, 0, 0);
  }
  // The reset comes before the closing, so that the keyboard is not left holding a descriptor
  // number that is already closed. Tests that use no pipe still have -1 in both places.
  void TearDown() override {
    ResetPlatform();
    if (pipe_[0] >= 0) close(pipe_[0]);
    if (pipe_[1] >= 0) close(pipe_[1]);
  }

  // A pipe as the terminal: what the test writes is what the sysop typed.
  void UsePipeAsTerminal() {
    ASSERT_EQ(pipe(pipe_), 0);
    SetKeyboardDescriptor(pipe_[0]);
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(pipe_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Closing the write end gives the reader end of file once the bytes already written are used up.
  // The -1 keeps TearDown from closing the same number twice.
  void HangUpTerminal() {
    close(pipe_[1]);
    pipe_[1] = -1;
  }

  // Everything waiting, as PC bytes.
  static std::string ReadAll() {
    // KeyPressed is asked before each byte because ReadKeyByte waits when nothing is there, and
    // returns 27 when nothing can come. An extended key takes two rounds, one for the 0 and one
    // for the scan code.
    std::string keys;
    while (KeyPressed()) keys.push_back(static_cast<char>(ReadKeyByte()));
    return keys;
  }

  int pipe_[2] = {-1, -1};
};

TEST_F(Keyboard, ScriptedKeysArriveInOrder) {
  EXPECT_FALSE(KeyPressed());
  PushKeys("ab\0H"s);
  PushKeys("\r");
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadAll(), "ab\0H\r"s);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(NextScriptedKeyDue(), -1);
}

TEST_F(Keyboard, TimedKeysFallDueWithTheClock) {
  int64_t start = ClockMillis();
  // The later key is pushed first, to show that the due time decides and not the order of the
  // calls.
  PushKeysAt(start + 2500, "late");
  PushKeysAt(start + 1500, "early");
  EXPECT_EQ(NextScriptedKeyDue(), start + 1500);
  EXPECT_FALSE(KeyPressed());
  // One wait moves the clock by at most 1000 ms and stops early for a due key: the first goes from
  // 0 to 1000, the second only 500 further to 1500.
  WaitForEvent();
  EXPECT_EQ(ClockMillis(), start + 1000);
  EXPECT_FALSE(KeyPressed());
  WaitForEvent();
  EXPECT_EQ(ClockMillis(), start + 1500);
  EXPECT_EQ(ReadAll(), "early");
  EXPECT_EQ(NextScriptedKeyDue(), start + 2500);
}

TEST_F(Keyboard, ReadKeyByteWaitsInSimulatedTime) {
  int64_t start = ClockMillis();
  PushKeysAt(start + 5 * 60 * 1000 + 300, "q");
  EXPECT_EQ(ReadKeyByte(), 'q');
  // The clock must stop exactly at the due time, 300300 ms after the start, not at the next full
  // second.
  EXPECT_EQ(ClockMillis(), start + 5 * 60 * 1000 + 300);
}

// With no terminal and no scripted key a wait could never end, so Esc is returned at once and no
// time passes.
TEST_F(Keyboard, ReadKeyByteGivesEscWhenNoKeyCanCome) {
  int64_t start = ClockMillis();
  EXPECT_EQ(ReadKeyByte(), 27);
  EXPECT_EQ(ClockMillis(), start);
}

TEST_F(Keyboard, TerminalKeysAreDecoded) {
  UsePipeAsTerminal();
  Type(
      "x\x1b[Ay\x1bOP\x1b"
      "d\x7f");
  // In the expected text H is scan code 72 for Up, the semicolon is 59 for F1 and the space is 32
  // for ALT+D.
  EXPECT_EQ(ReadAll(), "x\0Hy\0;\0 \b"s);
}

TEST_F(Keyboard, LoneEscIsEscAfterTheDelay) {
  UsePipeAsTerminal();
  Type("\x1b");
  // A lone ESC counts as a key only after the escape delay, so this call has to see the delay
  // through before it answers.
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadAll(), "\x1b");
  Type("a");
  EXPECT_EQ(ReadAll(), "a");
}

TEST_F(Keyboard, EnterIsOneKeyWithOrWithoutLineFeed) {
  UsePipeAsTerminal();
  Type("\r\n");
  EXPECT_EQ(ReadAll(), "\r");
  Type("\r");
  EXPECT_EQ(ReadAll(), "\r");
  Type("\n");  // the rest of that Enter, read later
  Type("\r\0x"s);
  EXPECT_EQ(ReadAll(), "\rx");
}

TEST_F(Keyboard, FlushDropsTypeAheadButNotScriptedKeys) {
  UsePipeAsTerminal();
  Type("abc");
  EXPECT_TRUE(KeyPressed());  // now in the keyboard buffer
  Type("def");                // still in the terminal
  FlushKeys();
  EXPECT_FALSE(KeyPressed());
  PushKeys("z");
  FlushKeys();
  EXPECT_EQ(ReadAll(), "z");
}

TEST_F(Keyboard, FlushDropsAnEnterAndTheRestOfItsLineEnd) {
  UsePipeAsTerminal();
  Type("ab\r");
  FlushKeys();
  Type("\nc");
  EXPECT_EQ(ReadAll(), "c");
}

TEST_F(Keyboard, FlushInTheMiddleOfAPasteDropsAllOfIt) {
  UsePipeAsTerminal();
  Type("\x1b[200~first half ");
  EXPECT_TRUE(KeyPressed());
  FlushKeys();
  Type("second half\x1b[201~x");
  EXPECT_EQ(ReadAll(), "x");  // no pasted text turns into typed keys
}

TEST_F(Keyboard, InsertKeyFlipsTheToggle) {
  UsePipeAsTerminal();
  PushKeys("\0R"s);
  EXPECT_FALSE(InsertActive());  // not pressed before it is looked for
  EXPECT_TRUE(KeyPressed());
  EXPECT_TRUE(InsertActive());
  Type("\x1b[2~");
  // The first key was already counted when KeyPressed saw it, so reading it does not flip the
  // toggle again. The second key from the terminal turns it off.
  EXPECT_EQ(ReadAll(), "\0R\0R"s);
  EXPECT_FALSE(InsertActive());
  PushKeys("\0\xa2\0S"s);  // ALT+Ins and Del leave it alone
  EXPECT_EQ(ReadAll(), "\0\xa2\0S"s);
  EXPECT_FALSE(InsertActive());
  SetInsertActive(true);
  EXPECT_TRUE(InsertActive());
}

TEST_F(Keyboard, EndOfTerminalInputDropsTheKeyboard) {
  UsePipeAsTerminal();
  Type("k");
  HangUpTerminal();
  // The byte written before the hang-up must still be delivered; the loss is reported only after
  // it.
  EXPECT_EQ(ReadAll(), "k");
  EXPECT_TRUE(KeyboardLost());
  EXPECT_EQ(KeyboardDescriptor(), -1);
  // The dead descriptor no longer ends waits: time moves on.
  int64_t start = ClockMillis();
  WaitForEvent();
  EXPECT_EQ(ClockMillis(), start + 1000);
  EXPECT_EQ(ReadKeyByte(), 27);
  // Setting a descriptor, even -1, clears the lost state.
  SetKeyboardDescriptor(-1);
  EXPECT_FALSE(KeyboardLost());
}

TEST_F(Keyboard, PasteLargerThanTheBufferLosesNothing) {
  UsePipeAsTerminal();
  std::string paste;
  // 50000 bytes fit in a Linux pipe's default 64 KiB, so Type can write them all before anything
  // reads. A count beyond that would block.
  for (int i = 0; i < 50000; ++i) paste.push_back(static_cast<char>('a' + i % 26));
  Type(paste);
  HangUpTerminal();
  std::string got = ReadAll();
  EXPECT_EQ(got.size(), paste.size());
  // Compared as a plain condition, so that a failure does not print both long strings.
  EXPECT_TRUE(got == paste);
}

}  // namespace
}  // namespace platform
