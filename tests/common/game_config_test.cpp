// FROTHWIT.CFG as the door reads it and the utility writes it, GAMEINFO.FW,
// and the whole-number rule both use.
#include "common/game_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/game_info.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Adds nothing to the scratch directory fixture; it gives these tests a suite of their own.
class ConfigFileTest : public ScratchDirTest {};

// Eight lines joined with CR LF, with one line replaced.
std::string ConfigText(int line = 0, const std::string& text = "", const std::string& end = "\r\n") {
  std::string lines[8] = {
      "Night Owl BBS", "jane q sysop", "C:\\BBS\\BULLET10.ASC", "C:\\BBS\\BULLET10.ANS", "Y", "30", "N",
      "12345"};
  // The line number is 1-based and 0 replaces nothing: ConfigText(6, "45") changes lines[5] from
  // "30" to "45".
  if (line >= 1) lines[line - 1] = text;
  std::string all;
  for (const std::string& l : lines) all += l + end;
  return all;
}

struct ConfigCase {
  const char* name;
  std::string file;
  int code;  // expected result
  int line;  // failing line
  bool forceFossil;
  int16_t minutes;
  bool monthlyReset;
  int32_t reserved;
};

TEST_F(ConfigFileTest, DoorReadingRules) {
  const ConfigCase cases[] = {
      {"plain file", ConfigText(), 0, 0, true, 30, false, 12345},
      {"LF-only line ends", ConfigText(0, "", "\n"), 0, 0, true, 30, false, 12345},
      {"empty line 5 is true", ConfigText(5, ""), 0, 0, true, 30, false, 12345},
      {"line 5 n", ConfigText(5, "n"), 0, 0, false, 30, false, 12345},
      {"line 5 No", ConfigText(5, "No"), 0, 0, false, 30, false, 12345},
      {"line 5 blank then N", ConfigText(5, " N"), 0, 0, true, 30, false, 12345},
      {"line 5 anything else", ConfigText(5, "FALSE"), 0, 0, true, 30, false, 12345},
      {"empty line 7 is false", ConfigText(7, ""), 0, 0, true, 30, false, 12345},
      {"line 7 y", ConfigText(7, "y"), 0, 0, true, 30, true, 12345},
      {"line 7 Yes", ConfigText(7, "Yes"), 0, 0, true, 30, true, 12345},
      {"line 7 TRUE", ConfigText(7, "TRUE"), 0, 0, true, 30, false, 12345},
      {"non-numeric line 6 fails", ConfigText(6, "thirty"), 106, 6, true, 0, false, 12345},
      {"empty line 6 fails", ConfigText(6, ""), 106, 6, true, 0, false, 12345},
      {"leading blanks", ConfigText(6, "   45"), 0, 0, true, 45, false, 12345},
      {"text after a blank is ignored", ConfigText(6, "45 minutes"), 0, 0, true, 45, false, 12345},
      {"text glued to the number fails", ConfigText(6, "45min"), 106, 6, true, 0, false, 12345},
      {"negative minutes", ConfigText(6, "-5"), 0, 0, true, -5, false, 12345},
      {"hexadecimal", ConfigText(6, "$1E"), 0, 0, true, 30, false, 12345},
      {"largest 16-bit", ConfigText(6, "32767"), 0, 0, true, 32767, false, 12345},
      {"beyond 16 bits fails", ConfigText(6, "32768"), 106, 6, true, 0, false, 12345},
      {"32-bit line 8", ConfigText(8, "-2147483648"), 0, 0, true, 30, false, INT32_MIN},
      {"beyond 32 bits fails", ConfigText(8, "2147483648"), 106, 8, true, 30, false, 0},
      {"non-numeric line 8 fails", ConfigText(8, "x"), 106, 8, true, 30, false, 0},
      {"first failure is reported", "a\r\nb\r\nc\r\nd\r\nY\r\nx\r\nY\r\ny\r\n", 106, 6, true, 0, true, 0},
      {"missing line 8 fails", "a\r\nb\r\nc\r\nd\r\nN\r\n10\r\nY\r\n", 106, 8, false, 10, true, 0},
      {"missing lines 5 to 8", "a\r\nb\r\nc\r\nd\r\n", 106, 6, true, 0, false, 0},
      {"empty file fails at line 6", "", 106, 6, true, 0, false, 0},
  };
  for (const ConfigCase& c : cases) {
    Put("FROTHWIT.CFG", c.file);
    // A fresh config for each row, so a value that the reader fails to set cannot be hidden by the
    // row before.
    GameConfig config;
    GameConfigStatus status = ReadGameConfig(config);
    EXPECT_EQ(status.code, c.code) << c.name;
    EXPECT_EQ(status.line, c.line) << c.name;
    EXPECT_FALSE(status.openFailed) << c.name;
    EXPECT_EQ(config.ForceFossil, c.forceFossil) << c.name;
    EXPECT_EQ(config.MinutesAllowed, c.minutes) << c.name;
    EXPECT_EQ(config.MonthlyReset, c.monthlyReset) << c.name;
    EXPECT_EQ(config.ReservedNumber, c.reserved) << c.name;
  }
}

// A file that is not eight lines fails at a number line, but the fault is
// elsewhere: the sysop is told what it really is and where.
TEST_F(ConfigFileTest, AFileThatIsNotEightLinesNamesTheRealFault) {
  // Byte counts in the messages include the line end: 102400 + 2 = 102402 and 300 + 2 = 302. A
  // file that stops early names the first missing line, so two lines give 3. A line that is too
  // long is named ahead of the lines missing after it.
  const struct {
    const char* name;
    std::string file;
    int problemLine;
    std::string problem;  // "" when the number line is the fault
  } cases[] = {
      {"empty", "", 1, "the file is empty; it must hold eight lines"},
      {"two lines", "Night Owl BBS\r\nJane Sysop\r\n", 3,
       "the file ends after line 2; it must hold eight lines"},
      {"two lines, the last without its end", "Night Owl BBS\r\nJane Sysop", 3,
       "the file ends after line 2; it must hold eight lines"},
      {"one line of 100 KB", std::string(102400, 'x') + "\r\n", 1,
       "line 1 is 102402 bytes long, more than a line holds (255 characters)"},
      {"a long line 3 in a short file", "a\r\nb\r\n" + std::string(300, 'p') + "\r\nd\r\n", 3,
       "line 3 is 302 bytes long, more than a line holds (255 characters)"},
      {"eight lines, line 6 no number", ConfigText(6, "thirty"), 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put("FROTHWIT.CFG", c.file);
    GameConfig config;
    GameConfigStatus status = ReadGameConfig(config);
    // The last row fails as well; there the number line itself is at fault, so the problem text
    // stays empty.
    EXPECT_NE(status.code, 0);
    EXPECT_EQ(status.problemLine, c.problemLine);
    EXPECT_EQ(status.problem, c.problem);
  }
  // A good file has no problem at all.
  Put("FROTHWIT.CFG", ConfigText());
  GameConfig config;
  GameConfigStatus status = ReadGameConfig(config);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(status.problem, "");
}

// Clamping is a step of its own after the read, which accepts -5 and 1000 with code 0. Both ends
// of 0-999 are in range, so 0 and 999 give no note.
TEST_F(ConfigFileTest, DoorClampsOutOfRangeMinutesWithANoteNamingTheLine) {
  const struct {
    const char* line6;
    int16_t used;
    const char* note;  // "" for none
  } cases[] = {
      {"-5", 0, "line 6: time allowed -5 is out of range 0-999, 0 is used"},
      {"1000", 999, "line 6: time allowed 1000 is out of range 0-999, 999 is used"},
      {"-32768", 0, "line 6: time allowed -32768 is out of range 0-999, 0 is used"},
      {"0", 0, ""},
      {"999", 999, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line6);
    Put("FROTHWIT.CFG", ConfigText(6, c.line6));
    GameConfig config;
    ASSERT_EQ(ReadGameConfig(config).code, 0);
    std::vector<std::string> notes = ClampDoorSettings(config);
    EXPECT_EQ(config.MinutesAllowed, c.used);
    if (*c.note) {
      // Must be an ASSERT: with no note, reading notes[0] would be undefined.
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_EQ(notes[0], c.note);
    } else {
      EXPECT_TRUE(notes.empty());
    }
  }
}

TEST_F(ConfigFileTest, TextLinesKeepEightyCharactersAsWritten) {
  // A name of 100 characters is no error; the read succeeds and BbsName holds the first 80.
  std::string longName(100, 'b');
  Put("frothwit.cfg", ConfigText(1, longName));  // a lower-case name is found too
  GameConfig config;
  ASSERT_EQ(ReadGameConfig(config).code, 0);
  EXPECT_EQ(config.BbsName, std::string(80, 'b'));
  EXPECT_EQ(config.SysopName, "jane q sysop");  // proper case is the door's business
  EXPECT_EQ(config.AsciiBulletin, "C:\\BBS\\BULLET10.ASC");
  EXPECT_EQ(config.AnsiBulletin, "C:\\BBS\\BULLET10.ANS");
}

TEST_F(ConfigFileTest, MissingFileFailsOnOpenAndChangesNothing) {
  GameConfig config;
  // A marker that shows whether a failed open still writes into the caller's config.
  config.BbsName = "untouched";
  GameConfigStatus status = ReadGameConfig(config);
  EXPECT_TRUE(status.openFailed);
  EXPECT_EQ(status.code, 2);
  EXPECT_EQ(config.BbsName, "untouched");
  // A missing directory gives 3, while a missing file in an existing directory gives 2.
  EXPECT_EQ(ReadGameConfig(config, "NODIR\\FROTHWIT.CFG").code, 3);
}

TEST_F(ConfigFileTest, WriterWritesTheUtilitysForm) {
  ASSERT_EQ(WriteGameConfig(DefaultGameConfig()).code, 0);
  EXPECT_EQ(
      Get("FROTHWIT.CFG"),
      "Your BBS Name\r\nYour Name\r\nC:\\BBS\\BULLET10.ASC\r\nC:\\BBS\\BULLET10.ANS\r\nY\r\n0\r\nY\r\n0\r\n");

  // Fields not set here keep the defaults of GameConfig, which is why "Your Name" and both
  // bulletin paths appear in the file again. The minutes are written as -5: the writer does not
  // clamp.
  GameConfig edited;
  edited.BbsName = "";
  edited.ForceFossil = false;
  edited.MinutesAllowed = -5;
  edited.MonthlyReset = false;
  edited.ReservedNumber = -77;
  ASSERT_EQ(WriteGameConfig(edited).code, 0);
  EXPECT_EQ(Get("FROTHWIT.CFG"),
            "\r\nYour Name\r\nC:\\BBS\\BULLET10.ASC\r\nC:\\BBS\\BULLET10.ANS\r\nN\r\n-5\r\nN\r\n-77\r\n");
  // Comparing whole structures catches a field that is written but not read back, and shows that
  // the empty first line stays an empty name.
  GameConfig back;
  ASSERT_EQ(ReadGameConfig(back).code, 0);
  EXPECT_EQ(back, edited);
}

TEST_F(ConfigFileTest, WriterReportsACreateFailure) {
  // The writer reports a missing directory with the same code 3 as the reader.
  GameConfigStatus status = WriteGameConfig(DefaultGameConfig(), "NODIR\\FROTHWIT.CFG");
  EXPECT_TRUE(status.openFailed);
  EXPECT_EQ(status.code, 3);
}

TEST_F(ConfigFileTest, GameInfoMissingEmptyAndStamped) {
  // A missing file and an empty one are told apart: the first gives the zero date, the second an
  // empty text.
  EXPECT_EQ(ReadGameInfo(), "00/00/0000");
  Put("GAMEINFO.FW", "");
  EXPECT_EQ(ReadGameInfo(), "");
  ASSERT_EQ(WriteGameInfo("12/31/2024"), 0);
  EXPECT_EQ(Get("GAMEINFO.FW"), "12/31/2024\r\n");
  EXPECT_EQ(ReadGameInfo(), "12/31/2024");
  // A bare LF ends the date just as CR LF does.
  Put("GAMEINFO.FW", "03/15/2023\n");
  EXPECT_EQ(ReadGameInfo(), "03/15/2023");
}

TEST_F(ConfigFileTest, GameInfoInAnotherCaseIsReadAndReplaced) {
  Put("gameinfo.fw", "01/01/2020\r\n");
  EXPECT_EQ(ReadGameInfo(), "01/01/2020");
  ASSERT_EQ(WriteGameInfo("02/02/2020"), 0);
  EXPECT_EQ(Get("gameinfo.fw"), "02/02/2020\r\n");
  // The existing file must be replaced under the name it has. A second file in capitals would
  // leave two dates side by side where file names are case-sensitive.
  EXPECT_FALSE(fs::exists("GAMEINFO.FW"));
}

}  // namespace
