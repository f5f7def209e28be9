/*
 * Shows text files and screens to a simulated caller and checks what arrives: pages and prompts,
 * colour codes, keys that stop a file, refused file kinds, and both character sets. A test writes
 * its file, sets fields of the shared session, queues keys and then calls DoorShowFile or
 * DoorShowScreen. Keys must be queued first, because the call runs to its end before anything is
 * compared. Local tests read console; the fixture for a remote caller reads the bytes that came
 * through a pty.
 */
#include "door/display_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "door/caller_charset.h"
#include "door/door_console.h"
#include "platform/line/caller_line.h"
#include "tests/support/caller_pty.h"
#include "tests/support/door_fixture.h"

namespace {

class DisplayFileTest : public DoorFixture {
 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    DoorSession().LocalMode = true;
    DoorSession().UserName = "Tester";
  }
  static std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
  }
  // The line numbers shown, in order, with 0 for each page prompt.
  std::vector<int> Shown() const {
    std::vector<int> out;
    size_t pos = 0;
    // Each pass takes the earliest of the three markers. A marker that is not found gives npos,
    // the largest size_t, so std::min returns npos only when none is left, and that ends the loop.
    for (;;) {
      size_t line = console.find("line ", pos);
      size_t prompt = console.find("Press (S) to stop", pos);
      size_t any = console.find("Press Any Key", pos);
      size_t next = std::min({line, prompt, any});
      if (next == std::string::npos) return out;
      if (next == line) {
        out.push_back(std::stoi(console.substr(line + 5)));
      } else {
        out.push_back(0);
      }
      pos = next + 1;
    }
  }
  static constexpr const char* kPrompt = "Press (S) to stop, any other key to continue: ";
};

TEST_F(DisplayFileTest, PagesHoldOneLineLessThanThePageLength) {
  WriteFile("SHOW.ASC", Lines(50));
  DoorSession().PageLength = 24;
  // The keys wait for the prompt text instead of being typed ahead, since a key already waiting
  // would stop a pausable file before its next line.
  At(kPrompt, "\r");
  At(kPrompt, " ");
  DoorShowFile("SHOW.ASC", true);
  std::vector<int> expected;
  for (int i = 1; i <= 50; ++i) {
    expected.push_back(i);
    if (i == 23 || i == 46) expected.push_back(0);
  }
  EXPECT_EQ(Shown(), expected);
  EXPECT_EQ(StepsDone(), 2u);
  EXPECT_TRUE(InOrder({"line 23\n\r", kPrompt, Erase(46), "line 24\n\r"}));
  // No prompt after the last page.
  EXPECT_EQ(console.substr(console.size() - 9), "line 50\n\r");
}

TEST_F(DisplayFileTest, PageLengthZeroOrOnePromptsAfterEveryLine) {
  for (uint8_t length : {0, 1}) {
    SCOPED_TRACE(int(length));
    NewScene();
    WriteFile("SHOW.ASC", Lines(3));
    DoorSession().PageLength = length;
    // One key for each of the three prompts; at these lengths even the last line is followed by
    // one.
    Type("abc");
    DoorShowFile("SHOW.ASC", false);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 0, 2, 0, 3, 0}));
  }
}

TEST_F(DisplayFileTest, PageBreakByteEndsThePage) {
  // Octal 373 is byte 251. Its line comes out empty, and the prompt follows although the page is
  // far from full.
  WriteFile("SHOW.ASC", "one\r\n\373\r\nthree\r\n");
  DoorSession().PageLength = 23;
  At(kPrompt, "x");
  DoorShowFile("SHOW.ASC", true);
  EXPECT_EQ(console, "one\n\r\n\r" + std::string("Press (S") +
                         ") to stop, any other key to continue: " + Erase(46) + "three\n\r");
}

TEST_F(DisplayFileTest, CodesInAnsiMode) {
  std::string line;
  // The 30 bytes act in file order: 225 to 240 give the 16 foreground colours, 241 to 248 the 8
  // backgrounds. The last six give five sequences, ending with the clear of 254, so 255 adds
  // nothing.
  for (int byte = 225; byte <= 255; ++byte)
    if (byte != 251) line += static_cast<char>(byte);
  WriteFile("CODES.ANS", "a" + line + "z\r\n");
  DoorSession().Graphics = 1;
  DoorShowFile("CODES.ANS", false);
  std::string expected = "\033[0;34m\033[1ma";
  for (int color = 0; color < 16; ++color) expected += DoorSession().AnsiFore[color];
  for (int color = 0; color < 8; ++color) expected += DoorSession().AnsiBack[color];
  expected += "\033[0m\033[5m\033[1m\033[K\033[2Jz\n\r";
  EXPECT_EQ(Printable(console), Printable(expected));
}

TEST_F(DisplayFileTest, CodesInPlainModeVanish) {
  // An octal escape takes at most three digits, so \377 ends before "cd"; a hex escape would have
  // swallowed both letters.
  WriteFile("CODES.ASC", "ab\341\352\370\371\372\374\375\376\377cd\r\nline 2\r\n");
  DoorShowFile("CODES.ASC", false);
  EXPECT_EQ(console, "abcd\n\rline 2\n\r");
}

TEST_F(DisplayFileTest, EverythingBelow225IsSentAsItIs) {
  std::string bytes;
  for (int byte = 1; byte < 225; ++byte)
    if (byte != '\r' && byte != '\n' && byte != 26) bytes += static_cast<char>(byte);
  WriteFile("RAW.ASC", bytes + "\r\n");
  DoorShowFile("RAW.ASC", false);
  EXPECT_EQ(Printable(console), Printable(bytes + "\n\r"));
}

TEST_F(DisplayFileTest, StopOrContinueAtThePrompt) {
  struct {
    const char* key;
    bool stops;
  } cases[] = {{"S", true}, {"s", true}, {"\r", false}, {"q", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    NewScene();
    WriteFile("SHOW.ASC", Lines(4));
    DoorSession().PageLength = 3;
    At(kPrompt, c.key);
    DoorShowFile("SHOW.ASC", true);
    if (c.stops) {
      EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 0})) << Printable(console);
      EXPECT_EQ(console.substr(console.size() - 2), "\r\n");
    } else {
      EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 0, 3, 4, 0}));
    }
  }
}

TEST_F(DisplayFileTest, AnsiPagesStartOnAClearScreen) {
  WriteFile("SHOW.ANS", Lines(3));
  DoorSession().Graphics = 1;
  DoorSession().PageLength = 3;
  // In ANSI mode colour codes split the prompt around the S, so kPrompt would not match; the key
  // waits for the unbroken tail.
  At(") to stop, any other key to continue: ", " ");
  DoorShowFile("SHOW.ANS", true);
  // Erase still gets 46, the visible characters without the colour codes. The prompt changed the
  // colour, so the text colour is set again after the clear.
  EXPECT_TRUE(InOrder({"\033[0;34m\033[1mline 1\n\rline 2\n\r", "\033[0m\033[0;37mPress (\033[0;34m\033[1mS",
                       "\033[0m\033[0;37m) to stop, any other key to continue: " + Erase(46),
                       "\033[2J\033[0;34m\033[1mline 3\n\r"}));
}

TEST_F(DisplayFileTest, AKeyStopsAPausableFileBeforeTheNextLine) {
  WriteFile("SHOW.ASC", Lines(5));
  Type("k");
  DoorShowFile("SHOW.ASC", true);
  EXPECT_EQ(console, "");
  EXPECT_FALSE(platform::KeyPressed());  // the game never sees the key
}

TEST_F(DisplayFileTest, NotPausableRunsToTheEnd) {
  WriteFile("SHOW.ASC", Lines(5));
  DoorSession().PageLength = 4;
  Type("kx");
  DoorShowFile("SHOW.ASC", false);
  EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 0, 4, 5}));
  EXPECT_TRUE(platform::KeyPressed());  // one key left for the game
}

TEST_F(DisplayFileTest, MissingFile) {
  Type(" ");
  DoorShowFile("NONE.ASC", true);
  EXPECT_EQ(console, "Error reading file!\r\nPress Any Key to Continue: " + Erase(27));
}

// A bulletin or screen that is not a regular file is never opened (a FIFO
// would block, /dev/zero never ends): the caller sees the missing-file
// message, the sysop's log says what the path is, and a screen falls back
// to its other version.
class DisplayFileKinds : public WithSysopLog<DisplayFileTest> {};

// Puts a different kind of thing at the path in each case. A link is judged by what it leads to:
// one to a regular file is shown, one to a device or to nothing is refused.
TEST_F(DisplayFileKinds, OnlyRegularFilesAreShown) {
  struct Case {
    const char* label;
    std::string path;
    std::function<void()> make;
    const char* refusal;  // nullptr: shown
  } cases[] = {
      {"directory", "BULLET.ASC", [] { std::filesystem::create_directory("BULLET.ASC"); }, "a directory"},
      {"FIFO", "BULLET.ASC", [] { ASSERT_EQ(mkfifo("BULLET.ASC", 0600), 0); }, "a FIFO"},
      {"device", "/dev/zero", [] {}, "a character device"},
      {"link to a device", "BULLET.ASC", [] { std::filesystem::create_symlink("/dev/zero", "BULLET.ASC"); },
       "a symbolic link to a character device"},
      {"dangling link", "BULLET.ASC", [] { std::filesystem::create_symlink("NOWHERE", "BULLET.ASC"); },
       "a symbolic link to nothing"},
      {"link to a file", "BULLET.ASC",
       [] {
         WriteFile("REAL.ASC", "line 1\r\n");
         std::filesystem::create_symlink("REAL.ASC", "BULLET.ASC");
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // remove_all also takes the directory case, and it removes a link itself without touching the
    // target.
    std::filesystem::remove_all("BULLET.ASC");
    std::filesystem::remove("FROTHWIT.LOG");
    c.make();
    NewScene();
    if (c.refusal) Type(" ");  // for the missing-file prompt (a key would stop a shown file)
    DoorShowFile(c.path, true);
    const std::string log = FileExists("FROTHWIT.LOG") ? ReadFile("FROTHWIT.LOG") : "";
    if (c.refusal) {
      EXPECT_EQ(console, "Error reading file!\r\nPress Any Key to Continue: " + Erase(27));
      EXPECT_NE(log.find(c.path + " is " + c.refusal + ", not a file to show"), std::string::npos) << log;
    } else {
      EXPECT_EQ(Shown(), (std::vector<int>{1}));
      EXPECT_EQ(log, "");
    }
  }
  std::filesystem::remove_all("BULLET.ASC");

  // A screen's ANSI version that is a FIFO: the plain one is shown.
  ASSERT_EQ(mkfifo("PASSOUT.ANS", 0600), 0);
  WriteFile("PASSOUT.ASC", "plain version\r\n");
  DoorSession().Graphics = 1;
  NewScene();
  EXPECT_TRUE(DoorShowScreen("PASSOUT"));
  EXPECT_NE(console.find("plain version\n\r"), std::string::npos);
  EXPECT_NE(ReadFile("FROTHWIT.LOG").find("PASSOUT.ANS is a FIFO, not a file to show"), std::string::npos);
}

TEST_F(DisplayFileTest, EndRequestAtThePromptGoesOnWithoutWaiting) {
  WriteFile("SHOW.ASC", Lines(7));
  DoorSession().PageLength = 3;
  // The explicit length keeps the leading zero byte that starts an extended key; as a plain C
  // string this would be empty.
  At(kPrompt, std::string("\0\x14", 2));  // ALT-T
  DoorShowFile("SHOW.ASC", true);
  EXPECT_TRUE(DoorSession().EndRequest);
  // One key was queued for three prompts. The later two still appear but return at once, so the
  // seventh line is reached.
  EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 0, 3, 4, 0, 5, 6, 0, 7}));
}

TEST_F(DisplayFileTest, NoTimeLeftStopsAsIfSWasTyped) {
  WriteFile("SHOW.ASC", Lines(7));
  DoorSession().PageLength = 3;
  DoorSession().TimeLeft = 0;
  DoorShowFile("SHOW.ASC", true);
  EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 0}));
}

TEST_F(DisplayFileTest, ScreensPickTheirVersion) {
  // Graphics 1 prefers the ANSI version and falls back to the plain one. Graphics 0 takes the
  // plain one alone, so an ANSI file by itself counts as no screen.
  struct {
    uint8_t graphics;
    bool ans;
    bool asc;
    const char* shown;  // nullptr: nothing
  } cases[] = {
      {1, true, true, "ansi version"}, {1, false, true, "plain version"}, {0, true, true, "plain version"},
      {0, true, false, nullptr},       {1, false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.graphics) + (c.ans ? " ans" : "") + (c.asc ? " asc" : ""));
    std::filesystem::remove("PASSOUT.ANS");
    std::filesystem::remove("PASSOUT.ASC");
    if (c.ans) WriteFile("PASSOUT.ANS", "ansi version\r\n");
    if (c.asc) WriteFile("PASSOUT.ASC", "plain version\r\n");
    DoorSession().Graphics = c.graphics;
    NewScene();
    EXPECT_EQ(DoorShowScreen("PASSOUT"), c.shown != nullptr);
    if (c.shown) {
      EXPECT_NE(console.find(std::string(c.shown) + "\n\r"), std::string::npos);
    } else {
      // With Graphics on, a colour reset goes out even when neither version exists.
      EXPECT_EQ(console, c.graphics ? "\033[0m" : "");
    }
  }
}

TEST_F(DisplayFileTest, ScreensAreFoundWhateverTheirCase) {
  WriteFile("oldscore.asc", "last month\r\n");
  EXPECT_TRUE(DoorShowScreen("OLDSCORE"));
  EXPECT_EQ(console, "last month\n\r");
}

TEST_F(DisplayFileTest, MakerBannerInBothModes) {
  // The first list holds the ANSI lines, the second the plain ones. Plain lines get ten blanks in
  // front of their 60 characters; ANSI lines are sent unchanged and bring their own cursor move of
  // ten columns.
  DoorSetMakerBanner({"\033[10C\033[1;33mansi one", "\033[10Cansi two\033[0m\033[255D"},
                     {std::string(60, 'p'), std::string(60, 'q')});
  DoorMakerBanner();
  EXPECT_EQ(console, "\r\n\r\n" + std::string(10, ' ') + std::string(60, 'p') + "\r\n" +
                         std::string(10, ' ') + std::string(60, 'q') + "\r\n");
  console.clear();
  DoorSession().Graphics = 1;
  DoorSession().StatusBarType = 1;
  DoorMakerBanner();
  EXPECT_EQ(console,
            "\033[0m\033[40m\033[2J\033[10C\033[1;33mansi one\r\n\033[10Cansi two\033[0m\033[255D\r\n");
  // Row reads the screen after the codes have acted: the text starts at column 10, and row 25
  // holds the status bar, which does not appear in console.
  EXPECT_EQ(Row(1).substr(10, 8), "ansi one");
  EXPECT_EQ(Row(25).substr(0, 7), " Tester");
}

// A remote caller on a pty, in either character set.
class DisplayFileToCaller : public DisplayFileTest {
 protected:
  // The base set-up turns LocalMode on, so it has to run before this one switches it off for the
  // pty.
  void SetUp() override {
    DisplayFileTest::SetUp();
    ASSERT_TRUE(caller_.Open());
    DoorSession().LocalMode = false;
    DoorSession().ComPort = 1;
    DoorSession().Graphics = 1;
  }
  void TearDown() override {
    caller_.Close();
    DisplayFileTest::TearDown();
  }
  // Flushes first, so that output still held back for the line counts as received.
  std::string Received() {
    platform::LineFlush();
    return caller_.Received();
  }
  CallerPty caller_;
};

TEST_F(DisplayFileToCaller, AUtf8FileGoesToAUtf8CallerAsItIs) {
  // A screen written in UTF-8 on Linux: box, shades, accents, a euro sign
  // and an emoji, which code page 437 lacks, and an ANSI colour.
  const std::string top = "\u2554\u2550\u2550\u2557 \033[1;33mBi\u00e8re \u20ac5 \U0001F37A\033[0m";
  const std::string shade = "\u2591\u2592\u2593\u2588";
  WriteFile("BEER.ANS", "\xEF\xBB\xBF" + top + "\r\n" + shade + "\r\n");
  DoorSession().Charset = CallerCharset::kUtf8;
  DoorShowFile("BEER.ANS", false);
  EXPECT_EQ(Received(), "\033[0;34m\033[1m" + top + "\n\r" + shade + "\n\r")
      << "the byte order mark is dropped";
  // The local screen shows the file in code page 437, "?" for what it lacks.
  EXPECT_EQ(Row(1).substr(0, 15), "\xc9\xcd\xcd\xbb Bi\x8are ?5 ?");
  EXPECT_EQ(Row(2).substr(0, 4), "\xb0\xb1\xb2\xdb");
}

TEST_F(DisplayFileToCaller, AUtf8FileGoesToACp437CallerInCp437) {
  WriteFile("BEER.ANS", "\u2554\u2550\u2557 caf\u00e9\r\n");
  DoorSession().Charset = CallerCharset::kCp437;
  DoorShowFile("BEER.ANS", false);
  EXPECT_EQ(Received(), "\033[0;34m\033[1m\xc9\xcd\xbb caf\x82\n\r");
}

TEST_F(DisplayFileToCaller, ACp437FileGoesToAUtf8CallerThroughTheTable) {
  // The kit's codes act as ever: 254 clears (and the cursor goes home), 237
  // is bright red.
  WriteFile("BOX.ANS", "\xfe\xed\xc9\xcd\xbb\r\n\xdb\xb2\xb1\xb0\r\n");
  DoorSession().Charset = CallerCharset::kUtf8;
  DoorShowFile("BOX.ANS", false);
  EXPECT_EQ(Received(),
            "\033[0;34m\033[1m\033[2J\033[H\033[1;31m\u2554\u2550\u2557\n\r\u2588\u2593\u2592\u2591\n\r");
}

TEST_F(DisplayFileToCaller, ALongUtf8LineKeepsWholeCharacters) {
  std::string rule;
  // 300 characters of three bytes make 900 bytes. The line is cut at 255 characters, which is 765
  // bytes; a cut at 255 bytes would have left 85 characters.
  for (int i = 0; i < 300; ++i) rule += "\u2550";
  WriteFile("RULE.ANS", rule + "\r\n");
  DoorSession().Charset = CallerCharset::kUtf8;
  DoorShowFile("RULE.ANS", false);
  EXPECT_EQ(Received(), "\033[0;34m\033[1m" + rule.substr(0, 3 * 255) + "\n\r");
}

}  // namespace
