#include "screenkit/key_reader.h"

#include <gtest/gtest.h>

#include "kit_fixture.h"
#include "screenkit/text_helpers.h"

namespace {

using namespace kit_test;
using namespace std::string_literals;

class KeyReader : public KitTest {};

TEST_F(KeyReader, DropsKeysTypedDuringALongTaskAndSwallowsCtrlA) {
  platform::PushKeys("x");  // typed while the program was busy
  ASSERT_TRUE(platform::KeyPressed());
  platform::AdvanceSimulatedClock(300);  // an import, a shuffle: a quarter second and more
  Type({"\x01", "y"});
  uint8_t key = 0;
  GetKey(key);
  EXPECT_EQ(key, 'y');
  EXPECT_FALSE(Kit().ExtendedKey);
}

TEST_F(KeyReader, KeepsABurstOfKeysInOrder) {
  // A word sent at once (tmux send-keys, a paste without brackets, a fast
  // typist over ssh): every key lands, the program handling each at once.
  platform::PushKeys("Paris\0P"s);
  std::string got;
  for (int i = 0; i < 6; ++i) {
    uint8_t key = 0;
    GetKey(key);
    const std::string number = std::to_string(key);
    got += Kit().ExtendedKey ? "<" + number + ">" : std::string(1, static_cast<char>(key));
    platform::AdvanceSimulatedClock(200);  // handled within the quarter second
  }
  EXPECT_EQ(got, "Paris<80>");
}

TEST_F(KeyReader, PasteGoesOnlyToAReaderThatWantsIt) {
  const std::string paste = "\0\xc8two\r\nlines\0\xc9"s;
  platform::PushKeys(paste + "k");
  uint8_t key = 0;
  GetKey(key);  // a menu or a prompt: the paste does nothing
  EXPECT_EQ(key, 'k');
  EXPECT_FALSE(Kit().ExtendedKey);

  platform::PushKeys(paste);
  Kit().PasteWanted = true;
  GetKey(key);
  Kit().PasteWanted = false;
  EXPECT_TRUE(Kit().ExtendedKey);
  EXPECT_EQ(key, platform::kScanPasteStart);
  EXPECT_EQ(Kit().PastedText, "two\r\nlines");
}

TEST_F(KeyReader, ExtendedKeyIsItsScanCodeAndColorsEndNormal) {
  Type({kDown});
  SetColors(Kit().ErrorColors);
  uint8_t key = 0;
  GetKey(key);
  EXPECT_EQ(key, platform::kScanDown);
  EXPECT_TRUE(Kit().ExtendedKey);
  EXPECT_EQ(platform::Screen().textAttr, 0x07);
}

TEST_F(KeyReader, EscWhenNoKeyCanComeAnyMore) {
  uint8_t key = 0;
  GetKey(key);  // no keyboard, no scripted keys: no wait for ever
  EXPECT_EQ(key, 27);
  EXPECT_FALSE(Kit().ExtendedKey);
}

TEST_F(KeyReader, ClockLineTicksOnlyWhileWaiting) {
  Kit().ScreenTitle = "Frothwit Editor Version 1.10";
  TypeAfter(1500, "a");
  uint8_t key = 0;
  GetKey(key);
  std::string expected = PadRight(" Frothwit Editor Version 1.10", 67) + "Time:  1:05p ";
  ASSERT_EQ(expected.size(), 80u);
  EXPECT_EQ(platform::RowText(0), expected);
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(AttrAt(col, 1), 0x70) << col;

  platform::AdvanceSimulatedClock(2 * 60 * 1000);  // two minutes, nobody waiting
  EXPECT_EQ(platform::RowText(0), expected);

  next_ = platform::ClockMillis();
  TypeAfter(1500, "b");
  GetKey(key);
  EXPECT_EQ(platform::RowText(0).substr(67), "Time:  1:07p ");
}

TEST_F(KeyReader, LongTitlePushesTimeToTheEdge) {
  Kit().ScreenTitle = std::string(70, 'T');
  TypeAfter(1500, "a");
  uint8_t key = 0;
  GetKey(key);
  EXPECT_EQ(platform::RowText(0), " " + std::string(70, 'T') + "Time:  1:");
}

TEST_F(KeyReader, SaverAfter120IdleSecondsRestoresScreenExactly) {
  Pattern();
  GotoXY(10, 5);
  SetCursorShape(7, 8);
  platform::ScreenState before = platform::Screen();
  size_t notYet = SnapshotAfter(119000);  // the wait after the 119th tick
  size_t blank = SnapshotAfter(120500);
  TypeAfter(125000, "s");  // wakes the saver and is not delivered
  TypeAfter(1000, "k");
  uint8_t key = 0;
  GetKey(key);
  EXPECT_EQ(key, 'k');

  const platform::ScreenState& idle = Shot(notYet);
  EXPECT_EQ(TextAt(idle, 1, 2, 80), TextAt(before, 1, 2, 80));
  const platform::ScreenState& saver = Shot(blank);
  for (int line = 1; line <= 25; ++line)
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(saver.cells[line - 1][col - 1].ch, ' ') << col << "," << line;
      ASSERT_EQ(saver.cells[line - 1][col - 1].attr >> 4, 0) << col << "," << line;
    }
  EXPECT_EQ(saver.shapeFirst, 255);

  EXPECT_TRUE(ScreenIs(before, 2));  // line 1 is the clock, redrawn since
  EXPECT_EQ(WindowDepth(), 0);
}

TEST_F(KeyReader, SaverNeverStartsAbove255Seconds) {
  Kit().SaverDelay = 300;
  Pattern();
  platform::ScreenState before = platform::Screen();
  size_t shot = SnapshotAfter(301000);
  TypeAfter(400000, "k");
  uint8_t key = 0;
  GetKey(key);
  EXPECT_EQ(key, 'k');  // not eaten by a saver
  EXPECT_EQ(TextAt(Shot(shot), 1, 2, 80), TextAt(before, 1, 2, 80));
}

TEST_F(KeyReader, F1OpensHelpAndKeepsWaiting) {
  Pattern();
  GotoXY(20, 12);
  platform::ScreenState before = platform::Screen();
  Kit().AbortFlag = true;
  int64_t f1 = TypeAfter(500, kF1);
  size_t help = SnapshotAt(f1);
  Type({"\x1b", "z"});  // Esc leaves the help menu; z is the key delivered
  uint8_t key = 0;
  GetKey(key);
  EXPECT_EQ(key, 'z');
  EXPECT_FALSE(Kit().ExtendedKey);
  EXPECT_FALSE(Kit().AbortFlag);
  EXPECT_EQ(TextAt(Shot(help), 6, 2, 15), "[ Help System ]");
  EXPECT_EQ(TextAt(Shot(help), 21, 6, 12), "Current Area");
  EXPECT_TRUE(ScreenIs(before, 2));
  EXPECT_EQ(WindowDepth(), 0);
}

}  // namespace
