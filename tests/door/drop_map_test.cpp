// Drop files read by a sysop's map (/DROPMAP:FILE): each keyword's field in
// the session, the drop file's refusals with their place, the map's own
// refusals with its line, and the documents' lists of keywords.
#include "door/drop_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "door/command_line.h"
#include "door/door_exit.h"
#include "door/door_start.h"
#include "door/drop_file.h"
#include "tests/support/document_lists.h"
#include "tests/support/door_fixture.h"

namespace {

// Writes a map and a drop file, loads the drop file with /DROPMAP: and checks what the session
// holds or what the refusal says. A map names one field per line, and its keywords match the drop
// file's lines in order. Most cases start from the matching pair kFullMap and kFullFile and change
// a line or two with With; others supply a small map of their own. Load goes through the command
// line, then the session's start, then LoadDropFile, and keeps standard error for the checks. The
// last test compares the documents with the keyword lists the door makes.
std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// A map of every field, and a drop file laid out as it says (a layout made
// up for the test: nothing is known of INFO.BBS's own).
const std::vector<std::string> kFullMap = {"# INFO.BBS on the test board",
                                           "USERNAME",
                                           "alias       # the handle",
                                           "",
                                           "COMPORT",
                                           "ModemBps",
                                           "LOCALMODE",
                                           "IGNORE",
                                           "SECURITY",
                                           "MINUTESLEFT",
                                           "ANSI",
                                           "SCREENLENGTH",
                                           "NODE"};
const std::vector<std::string> kFullFile = {
    "ALAN TURING", "enigma", "COM2:", "19200 BAUD,N,8,1", "N", "Bletchley", "100", "41", "GR", "22", "6"};

// Counts from 1, like the line numbers in the refusals, and needs a line that exists. It works on
// a copy, so the shared constants stay as they are.
std::vector<std::string> With(std::vector<std::string> lines, size_t line, std::string value) {
  lines[line - 1] = std::move(value);
  return lines;
}

// The fixture supplies WriteFile and the console text; this class adds the load by command line
// and the captured errors.
class DropMapTest : public DoorFixture {
 protected:
  // Loads the drop file with the command line's switches, as DoorStart
  // would; standard error is kept.
  int Load(const std::string& path, std::vector<std::string> switches) {
    // argv points into these strings, so the list has to be finished before the pointers are
    // collected and must last until the parse is over.
    std::vector<std::string> args = {"frothwit", path};
    args.insert(args.end(), switches.begin(), switches.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    DoorInitSession();
    // A leftover time would hide a load that set none; the 60 expected of maps without a time
    // therefore has to come from the load.
    DoorSession().TimeLeft = 0;  // the BBS's time
    console.clear();
    // The capture ends at the matching Get call below, so nothing may return in between.
    testing::internal::CaptureStderr();
    int result = LoadDropFile(path);
    errors = testing::internal::GetCapturedStderr();
    return result;
  }
  // Holds the last load's text only.
  std::string errors;
  // The test's directory, where SetUp put the door.
  static std::string Here() { return std::filesystem::current_path().string(); }
};

// A blank USERNAME falls back to ALIAS, and first and last names are joined in that order wherever
// the map puts them. LOCALMODE Y overrides COM2 and gives port 0, yet the speed stays 19200.
// SECONDSLEFT 1830 is 30 minutes, the half being dropped. A blank NODE is taken as 0, not refused.
TEST_F(DropMapTest, EveryKeywordGivesItsField) {
  struct Case {
    const char* label;
    std::vector<std::string> map;
    // The finished text, not a list of lines, so that a row can choose its own line ends.
    std::string file;  // INFO.BBS
    std::string name;
    int16_t node;
    // 1 where the map has no COMPORT; 0 goes with a local call.
    int16_t comPort;
    bool local;
    int32_t speed;
    // 60 where the map has no keyword for the time.
    int16_t timeLeft;
    uint8_t ansi;
    // 24 where the map has no SCREENLENGTH.
    uint8_t pageLength;
  } cases[] = {
      {"every keyword", kFullMap, Lines(kFullFile), "Alan Turing", 6, 2, false, 19200, 41, 1, 22},
      {"LF line ends, no ANSI, a blank node", kFullMap, Lines(With(With(kFullFile, 9, "ng"), 11, ""), "\n"),
       "Alan Turing", 0, 2, false, 19200, 41, 0, 22},
      {"the alias for a blank name", kFullMap, Lines(With(kFullFile, 1, "  ")), "Enigma", 6, 2, false, 19200,
       41, 1, 22},
      {"LOCALMODE Y over a port", kFullMap, Lines(With(kFullFile, 5, "yes")), "Alan Turing", 6, 0, true,
       19200, 41, 1, 22},
      {"ANSI as a number, the port as one", kFullMap, Lines(With(With(kFullFile, 3, "3"), 9, "1")),
       "Alan Turing", 6, 3, false, 19200, 41, 1, 22},
      {"ANSI 0", kFullMap, Lines(With(kFullFile, 9, "0")), "Alan Turing", 6, 2, false, 19200, 41, 0, 22},
      {"first and last names, seconds, a port of 0 is local",
       {"USERFIRSTNAME", "USERLASTNAME", "COMPORT", "SECONDSLEFT"},
       Lines({"grace", "hopper", "0", "1830"}),
       "Grace Hopper",
       0,
       0,
       true,
       0,
       30,
       0,
       24},
      {"the last name before the first",
       {"USERLASTNAME", "IGNORE", "USERFIRSTNAME"},
       Lines({"LOVELACE", "x", "ADA"}),
       "Ada Lovelace",
       0,
       1,
       false,
       0,
       60,
       0,
       24},
      {"only the alias",
       {"ALIAS", "ANSI"},
       Lines({"the doctor", "TRUE"}),
       "The Doctor",
       0,
       1,
       false,
       0,
       60,
       1,
       24},
      {"a speed of 0 with a port",
       {"USERNAME", "COMPORT", "MODEMBPS"},
       Lines({"Rosa Parks", "COM1", "0"}),
       "Rosa Parks",
       0,
       1,
       false,
       0,
       60,
       0,
       24},
  };
  // The capitals in the path matter: where file names are case-sensitive, the map is found only if
  // the switch's value keeps its case.
  std::filesystem::create_directories("Maps");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Both files are written anew for each row, so no row reads the map of the one before.
    WriteFile("Maps/Info.Map", Lines(c.map));
    WriteFile("INFO.BBS", c.file);
    // A refusal ends the test here, as the fields below would then say nothing about the row.
    ASSERT_EQ(Load("INFO.BBS", {"/DROPMAP:Maps/Info.Map"}), kDoorContinue) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(DoorSession().UserName, c.name);
    EXPECT_EQ(DoorSession().NodeNumber, c.node);
    EXPECT_EQ(DoorSession().ComPort, c.comPort);
    EXPECT_EQ(DoorSession().LocalMode, c.local);
    EXPECT_EQ(DoorSession().BaudRate, c.speed);
    EXPECT_EQ(DoorSession().TimeLeft, c.timeLeft);
    EXPECT_EQ(DoorSession().Graphics, c.ansi);
    EXPECT_EQ(DoorSession().PageLength, c.pageLength);
  }
}

// A map reads a file of any name, a known kind's name too, in place of
// that kind's own layout.
TEST_F(DropMapTest, AMapReadsAFileOfAnyName) {
  WriteFile("info.map", Lines({"IGNORE", "USERNAME"}));
  for (const char* name : {"node1.drop", "DOOR.SYS"}) {
    SCOPED_TRACE(name);
    WriteFile(name, Lines({"COM1:", "Marie Curie"}));
    ASSERT_EQ(Load(name, {"-dropmap:info.map"}), kDoorContinue) << errors;
    EXPECT_EQ(DoorSession().UserName, "Marie Curie");
  }
}

// A drop file that is short or does not hold what its map says is refused
// as a known kind's would be, naming the file, the line and what was
// expected there; nothing of it is taken.
TEST_F(DropMapTest, AFileNotAsItsMapSaysIsRefusedWithThePlace) {
  std::string here = Here();
  struct Case {
    std::vector<std::string> file;
    std::string wanted;  // after "... as the map <dir>/info.map describes it: "
  } cases[] = {
      {std::vector<std::string>(kFullFile.begin(), kFullFile.begin() + 7),
       "line 8: expected the minutes left (a number), but the file ends after line 7"},
      {With(kFullFile, 9, "MAYBE"),
       "line 9: expected the ANSI setting (Y/YES/TRUE/GR or 1 for yes; N/NO/FALSE/NG or 0 for no), found "
       "\"MAYBE\""},
      {With(kFullFile, 5, "perhaps"),
       "line 5: expected whether the call is local (Y/YES/TRUE/LOCAL or 1 for yes; N/NO/FALSE/REMOTE or 0 "
       "for "
       "no), found \"perhaps\""},
      {With(kFullFile, 3, "PORT2"),
       "line 3: expected the serial port (a port such as COM1 or 1), found \"PORT2\""},
      {With(kFullFile, 4, "fast"),
       "line 4: expected the caller's speed (a speed in bits per second), found \"fast\""},
      {With(With(kFullFile, 1, ""), 2, "\x1b"),
       "line 1: expected the caller's name (a name), found a blank line"},
      {With(kFullFile, 11, "node six"), "line 11: expected the node number (a number), found \"node six\""},
  };
  WriteFile("info.map", Lines(kFullMap));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    WriteFile("INFO.BBS", Lines(c.file));
    // Copied before the load, for comparing the name afterwards.
    DoorSessionRec before = DoorSession();
    EXPECT_EQ(Load("INFO.BBS", {"/DROPMAP:info.map"}), kExitStartupError);
    // Both paths are given in full, the drop file's and the map's, though the command line names
    // them relatively.
    EXPECT_EQ(errors, "frothwit: cannot read the drop file " + here + "/INFO.BBS as the map " + here +
                          "/info.map describes it: " + c.wanted + "\n");
    EXPECT_EQ(console, " \026 Reading door drop file INFO.BBS.\r\nError reading INFO.BBS.\r\n");
    EXPECT_EQ(DoorSession().UserName, before.UserName) << "nothing of a refused file is taken";
  }
}

// A map the door cannot follow is refused before the drop file is read,
// naming the map and its line.
TEST_F(DropMapTest, AMapTheDoorCannotFollowIsRefusedWithItsLine) {
  std::string here = Here();
  std::vector<std::string> tooLong(201, "IGNORE");
  tooLong.insert(tooLong.begin(), {"# comments do not count", "USERNAME"});
  struct Case {
    std::vector<std::string> map;
    std::string wanted;  // after "cannot use the drop-file map <dir>/info.map: "
  } cases[] = {
      {{"USERNAME", "", "CITY"},
       "line 3: \"CITY\" is not a keyword of a drop-file map (COMPORT, MODEMBPS, LOCALMODE, USERNAME, "
       "USERFIRSTNAME, USERLASTNAME, ALIAS, MINUTESLEFT, SECONDSLEFT, ANSI, SCREENLENGTH, NODE, SECURITY, "
       "IGNORE)"},
      {{"USERNAME ANSI"}, "line 1: expected one keyword, found \"USERNAME ANSI\""},
      {{"USERNAME", "ANSI", "username"},
       "line 3: USERNAME gives the caller's name, which line 1 (USERNAME) gives already"},
      {{"ALIAS", "MINUTESLEFT", "SECONDSLEFT"},
       "line 3: SECONDSLEFT gives the time left, which line 2 (MINUTESLEFT) gives already"},
      {{"# nothing but", "COMPORT", "ANSI", "IGNORE"},
       "the map (4 lines) has no line with the caller's name: USERNAME, USERFIRSTNAME, USERLASTNAME or "
       "ALIAS"},
      {{},
       "the map (0 lines) has no line with the caller's name: USERNAME, USERFIRSTNAME, USERLASTNAME or "
       "ALIAS"},
      {tooLong, "line 202: the map describes more than 200 lines of a drop file, the most the door reads"},
      {std::vector<std::string>(1001, "# a comment"), "line 1001: a map is at most 1000 lines long"},
  };
  // A good file that fits kFullMap, so a refusal can only be due to the map.
  WriteFile("INFO.BBS", Lines(kFullFile));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    WriteFile("info.map", Lines(c.map));
    EXPECT_EQ(Load("INFO.BBS", {"/DROPMAP:info.map"}), kExitStartupError);
    EXPECT_EQ(errors, "frothwit: cannot use the drop-file map " + here + "/info.map: " + c.wanted + "\n");
    // The first line still names the drop file, while the error line names the map.
    EXPECT_EQ(console, " \026 Reading door drop file INFO.BBS.\r\nError reading info.map.\r\n");
  }
}

// Both files exist and are good, so the switches alone cause the refusals. An absent map is
// reported with the system's own error, an empty value is told apart from it, and /DROP: together
// with /DROPMAP: is refused instead of one winning.
TEST_F(DropMapTest, AMissingMapOrAMissingNameOrTwoLayoutsAreRefused) {
  std::string here = Here();
  WriteFile("INFO.BBS", Lines(kFullFile));
  WriteFile("info.map", Lines(kFullMap));
  struct {
    std::vector<std::string> switches;
    std::string wanted;
  } cases[] = {
      {{"/DROPMAP:nomap.txt"},
       "cannot read the drop-file map " + here +
           "/nomap.txt: No such file or directory (Error #2) (given with /DROPMAP:)"},
      {{"/DROPMAP:"},
       "cannot read the drop file " + here + "/INFO.BBS: /DROPMAP: names no map file (/DROPMAP:FILE)"},
      {{"/DROP:DOORSYS", "/DROPMAP:info.map"},
       "cannot read the drop file " + here +
           "/INFO.BBS: /DROP:DOORSYS and /DROPMAP: both say how to read it; give one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted);
    EXPECT_EQ(Load("INFO.BBS", c.switches), kExitStartupError);
    EXPECT_EQ(errors, "frothwit: " + c.wanted + "\n");
  }
}

// The manual page and the sysop's guide list the map's keywords as the
// door reads them.
TEST(DropMapDocuments, ListTheKeywords) {
  // Each entry gives a document, the markers around its list and the text expected between them,
  // so a changed keyword has to be carried into both documents.
  ExpectDocumentsList(
      {
          {"docs/man/frothwit.6.in", ".\\\" drop-map keywords begin\n", ".\\\" drop-map keywords end\n",
           DropMapManList()},
          {"docs/sysop-guide.md", "<!-- drop-map keywords begin -->\n", "<!-- drop-map keywords end -->\n",
           DropMapGuideTable()},
      },
      "map's keywords");
}

}  // namespace
