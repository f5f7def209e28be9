/*
 * Follows a door's start from the command line to a filled session: which layout a drop file's
 * name selects, what each layout puts into the session, and how start-up reports what it cannot
 * use. The drop file tests reset the shared session, write a file, call LoadDropFile and compare
 * the result, the session fields and the console text. The start-up tests run ParseCommandLine
 * before DoorStart, which takes no arguments and works from what the parser left. Local login is
 * driven by typed keys, and failures are also looked up in the sysop's log.
 */
#include "door/drop_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/sysop_log.h"
#include "door/command_line.h"
#include "door/door_exit.h"
#include "door/door_start.h"
#include "door/drop_layouts.h"
#include "door/fossil_link.h"
#include "door/startup_log.h"
#include "door/status_bar.h"
#include "tests/support/door_fixture.h"

namespace {

// A DOOR.SYS with its 21 lines, CR LF ended; lines are 1-based.
std::vector<std::string> DoorSysLines() {
  return {"COM1:",    "19200",         "8",           "1",        "2400",     "Y",      "Y",   "Y",
          "Y",        "JOHN Q PUBLIC", "Springfield", "555-1234", "555-5678", "SECRET", "100", "5",
          "02/01/24", "3600",          "45",          "GR",       "24"};
}

std::vector<std::string> DorInfoLines() {
  return {"Test BBS",    "SYSOP", "PERSON", "COM2", "9600 BAUD,N,8,1", "0", "jane", "DOE",
          "Springfield", "1",     "100",    "30"};
}

std::string Join(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

using DropFileTest = DoorFixture;

// One file and what it must give. The fields with defaults are left out of the cases that expect
// an error, since a failed load is judged by its result and console text alone.
struct DropCase {
  const char* label;
  const char* fileName;
  std::string content;
  // Goes into TimeLeft before the load. The smaller of this and the file's minutes wins: 30
  // against 45 gives 30, 30 against 20 gives 20. Zero sets no limit, and -5 is kept as it is.
  int16_t configuredMinutes;
  int expectedResult;  // kDoorContinue or the exit code
  // What the session holds afterwards (checked only when it continues).
  int16_t comPort = 0;
  bool localMode = false;
  int32_t baud = 0;
  std::string userName = "";
  uint8_t graphics = 0;
  int16_t timeLeft = 0;
  uint8_t pageLength = 0;
};

std::vector<DropCase> DropCases() {
  std::vector<DropCase> cases;
  auto doorSys = [](int line, std::string value) {
    std::vector<std::string> lines = DoorSysLines();
    lines[line - 1] = std::move(value);
    return Join(lines);
  };
  auto dorInfo = [](int line, std::string value) {
    std::vector<std::string> lines = DorInfoLines();
    lines[line - 1] = std::move(value);
    return Join(lines);
  };
  cases.push_back({"door.sys", "DOOR.SYS", Join(DoorSysLines()), 0, kDoorContinue, 1, false, 2400,
                   "John Q Public", 1, 45, 24});
  cases.push_back({"lf line ends", "DOOR.SYS", Join(DoorSysLines(), "\n"), 0, kDoorContinue, 1, false, 2400,
                   "John Q Public", 1, 45, 24});
  cases.push_back({"lower-case name", "door.sys", Join(DoorSysLines()), 0, kDoorContinue, 1, false, 2400,
                   "John Q Public", 1, 45, 24});
  cases.push_back({"COM0: is local", "DOOR.SYS", doorSys(1, "COM0:"), 0, kDoorContinue, 0, true, 2400,
                   "John Q Public", 1, 45, 24});
  // WWIV writes the port without its colon.
  cases.push_back({"COM1 without colon", "DOOR.SYS", doorSys(1, "COM1"), 0, kDoorContinue, 1, false, 2400,
                   "John Q Public", 1, 45, 24});
  cases.push_back({"COM10 is port 10", "DOOR.SYS", doorSys(1, "COM10:"), 0, kDoorContinue, 10, false, 2400,
                   "John Q Public", 1, 45, 24});
  cases.push_back({"line 5 N: the speed of line 2", "DOOR.SYS", doorSys(5, "N"), 0, kDoorContinue, 1, false,
                   19200, "John Q Public", 1, 45, 24});
  cases.push_back({"line 5 Y: locked at 19200", "DOOR.SYS", doorSys(5, "Y"), 0, kDoorContinue, 1, false,
                   19200, "John Q Public", 1, 45, 24});
  cases.push_back({"port line of one character", "DOOR.SYS", doorSys(1, "1"), 0, kExitStartupError});
  // The match with "GR" is exact: another word, lower case or a trailing blank leaves Graphics at
  // 0.
  cases.push_back({"NG is plain", "DOOR.SYS", doorSys(20, "NG"), 0, kDoorContinue, 1, false, 2400,
                   "John Q Public", 0, 45, 24});
  cases.push_back({"gr is plain", "DOOR.SYS", doorSys(20, "gr"), 0, kDoorContinue, 1, false, 2400,
                   "John Q Public", 0, 45, 24});
  cases.push_back({"GR with a blank is plain", "DOOR.SYS", doorSys(20, "GR "), 0, kDoorContinue, 1, false,
                   2400, "John Q Public", 0, 45, 24});
  // The field is eight bits wide, so 300 becomes 300 - 256 = 44 and is not refused.
  cases.push_back({"page length low 8 bits", "DOOR.SYS", doorSys(21, "300"), 0, kDoorContinue, 1, false, 2400,
                   "John Q Public", 1, 45, 44});
  cases.push_back({"number with trailing text", "DOOR.SYS", doorSys(5, "  9600 bps"), 0, kDoorContinue, 1,
                   false, 9600, "John Q Public", 1, 45, 24});
  // The expected name is one capital and 32 small letters, 33 in all, while the next case keeps
  // all 34 of its letters.
  cases.push_back({"40-character name keeps 33", "DOOR.SYS", doorSys(10, std::string(40, 'X')), 0,
                   kDoorContinue, 1, false, 2400, "X" + std::string(32, 'x'), 1, 45, 24});
  cases.push_back({"34-character name stays whole", "DOOR.SYS", doorSys(10, std::string(34, 'y')), 0,
                   kDoorContinue, 1, false, 2400, "Y" + std::string(33, 'y'), 1, 45, 24});
  // The name is shown to other callers: nothing in it may reach their
  // terminals as a control (ESC, BEL, BS, DEL, the 8-bit CSI 155); CP437
  // letters stay.
  cases.push_back({"control characters removed", "DOOR.SYS", doorSys(10, "A\033B\001"), 0, kDoorContinue, 1,
                   false, 2400, "Ab", 1, 45, 24});
  // The control bytes go but the printable rest of each sequence stays, which is why "]0;pwned"
  // and "[5m" are still in the name. Octal 216 and 224 are CP437 letters and must survive.
  cases.push_back({"title OSC, blink and bell removed", "DOOR.SYS",
                   doorSys(10, "eve\033]0;pwned\007 \233[5m\b\177\216\224"), 0, kDoorContinue, 1, false, 2400,
                   "Eve]0;pwned [5m\216\224", 1, 45, 24});
  cases.push_back({"configured 30, BBS 45", "DOOR.SYS", Join(DoorSysLines()), 30, kDoorContinue, 1, false,
                   2400, "John Q Public", 1, 30, 24});
  cases.push_back({"configured 30, BBS 20", "DOOR.SYS", doorSys(19, "20"), 30, kDoorContinue, 1, false, 2400,
                   "John Q Public", 1, 20, 24});
  cases.push_back({"configured -5 stays", "DOOR.SYS", Join(DoorSysLines()), -5, kDoorContinue, 1, false, 2400,
                   "John Q Public", 1, -5, 24});
  cases.push_back({"minutes not a number", "DOOR.SYS", doorSys(19, "lots"), 0, kExitStartupError});
  // Minutes that do not fit in 16 bits are an error; they are not cut down as the page length is.
  cases.push_back({"minutes out of range", "DOOR.SYS", doorSys(19, "99999"), 0, kExitStartupError});
  // An empty speed line gives 0 and the load goes on, whereas a bad minutes line ends it.
  cases.push_back({"empty baud line is no speed", "DOOR.SYS", doorSys(5, ""), 0, kDoorContinue, 1, false, 0,
                   "John Q Public", 1, 45, 24});
  cases.push_back({"short file", "DOOR.SYS", "COM1:\r\n19200\r\n", 0, kExitStartupError});
  cases.push_back({"empty file", "DOOR.SYS", "", 0, kExitStartupError});
  cases.push_back({"no line end at the end", "DOOR.SYS",
                   Join(DoorSysLines()).substr(0, Join(DoorSysLines()).size() - 2), 0, kDoorContinue, 1,
                   false, 2400, "John Q Public", 1, 45, 24});

  // The expected page length of 24 stands nowhere in this layout's lines, so it must be what the
  // session held already.
  cases.push_back({"dorinfo", "DORINFO1.DEF", Join(DorInfoLines()), 0, kDoorContinue, 2, false, 9600,
                   "Jane Doe", 1, 30, 24});
  cases.push_back({"dorinfo COM0 is local", "DORINFO1.DEF", dorInfo(4, "COM0"), 0, kDoorContinue, 0, true,
                   9600, "Jane Doe", 1, 30, 24});
  cases.push_back({"dorinfo baud without blank", "DORINFO1.DEF", dorInfo(5, "2400"), 0, kDoorContinue, 2,
                   false, 2400, "Jane Doe", 1, 30, 24});
  cases.push_back({"dorinfo bad baud", "DORINFO1.DEF", dorInfo(5, "FAST"), 0, kExitStartupError});
  cases.push_back({"dorinfo plain", "DORINFO1.DEF", dorInfo(10, "0"), 0, kDoorContinue, 2, false, 9600,
                   "Jane Doe", 0, 30, 24});
  cases.push_back({"dorinfo graphics low 8 bits", "DORINFO1.DEF", dorInfo(10, "256"), 0, kDoorContinue, 2,
                   false, 9600, "Jane Doe", 0, 30, 24});
  // "Jane " takes five of the 33 characters kept, which leaves room for Z and 27 more.
  cases.push_back({"dorinfo long name", "DORINFO1.DEF", dorInfo(8, std::string(40, 'z')), 0, kDoorContinue, 2,
                   false, 9600, "Jane Z" + std::string(27, 'z'), 1, 30, 24});
  cases.push_back({"dorinfo minutes missing", "DORINFO1.DEF", Join({"a", "b", "c", "COM1", "2400 BAUD"}), 0,
                   kExitStartupError});
  return cases;
}

TEST_F(DropFileTest, ReadsTheLayoutsAndTheirFaults) {
  for (const DropCase& c : DropCases()) {
    SCOPED_TRACE(c.label);
    // The reset comes before TimeLeft is set, or it would undo the configured minutes.
    DoorInitSession();
    DoorSession().TimeLeft = c.configuredMinutes;
    // Emptying the directory matters for the lower-case name: with a DOOR.SYS left from an earlier
    // case, the wrong file could be read.
    std::filesystem::remove_all("drop");
    std::filesystem::create_directory("drop");
    std::string path = std::string("drop/") + c.fileName;
    WriteFile(path, c.content);
    console.clear();
    int result = LoadDropFile(path);
    EXPECT_EQ(result, c.expectedResult);
    if (result == kDoorContinue) {
      EXPECT_EQ(console, " \026 Reading door drop file " + path + ".\r\n");
      EXPECT_EQ(DoorSession().ComPort, c.comPort);
      EXPECT_EQ(DoorSession().LocalMode, c.localMode);
      EXPECT_EQ(DoorSession().BaudRate, c.baud);
      EXPECT_EQ(DoorSession().UserName, c.userName);
      EXPECT_EQ(DoorSession().Graphics, c.graphics);
      EXPECT_EQ(DoorSession().TimeLeft, c.timeLeft);
      EXPECT_EQ(DoorSession().PageLength, c.pageLength);
    } else {
      EXPECT_EQ(console, " \026 Reading door drop file " + path + ".\r\nError reading " + path + ".\r\n");
    }
  }
}

// The speed in each layout: what the door paces to, and the figure the
// status bar shows. No speed (0, negative, blank) is an unpaced line.
TEST_F(DropFileTest, SpeedsGivePacingAndTheStatusBarFigure) {
  struct Layout {
    const char* fileName;
    std::function<std::string(const std::string&)> content;
  } layouts[] = {
      {"DOOR.SYS",
       [](const std::string& speed) {
         std::vector<std::string> lines = DoorSysLines();
         // Both speed lines get the value, so the result does not depend on which of the two is
         // used.
         lines[1] = lines[4] = speed;
         return Join(lines);
       }},
      {"DORINFO1.DEF",
       [](const std::string& speed) {
         std::vector<std::string> lines = DorInfoLines();
         lines[4] = speed.empty() ? speed : speed + " BAUD,N,8,1";
         return Join(lines);
       }},
      {"DOOR32.SYS",
       [](const std::string& speed) {
         return Join({"2", "5", speed, "Mystic", "1", "JOHN Q PUBLIC", "", "30", "45", "1", "1"});
       }},
  };
  struct Speed {
    const char* text;
    // The figures follow speed / 10 + 1: 300 gives 31 and 115200 gives 11521. Zero stands for no
    // pacing, so a speed of 0, -1 or blank gives 0 and not 1.
    int32_t pacedTo;  // characters per clock second; 0 unpaced
    int32_t figure;   // the status bar's figure (DOOR32.SYS: where it differs)
    // DOOR32.SYS without a usable speed shows 38400, though the line is unpaced just as in the
    // other layouts.
    int32_t door32Figure;
  } speeds[] = {
      {"0", 0, 0, 38400},
      {"-1", 0, -1, 38400},
      {"", 0, 0, 38400},
      {"300", 31, 300, 300},
      {"2400", 241, 2400, 2400},
      {"38400", 3841, 38400, 38400},
      {"115200", 11521, 115200, 115200},
  };
  for (const Layout& layout : layouts) {
    for (const Speed& speed : speeds) {
      SCOPED_TRACE(std::string(layout.fileName) + " at \"" + speed.text + "\"");
      DoorInitSession();
      WriteFile(layout.fileName, layout.content(speed.text));
      ASSERT_EQ(LoadDropFile(layout.fileName), kDoorContinue);
      EXPECT_EQ(FossilPaceBudget(), speed.pacedTo);
      bool door32 = std::string(layout.fileName) == "DOOR32.SYS";
      int rows[2];
      std::string texts[2];
      ASSERT_EQ(StatusBarRows(2, rows, texts), 2);
      std::string figure = std::to_string(door32 ? speed.door32Figure : speed.figure);
      // The label "  Bps: " is seven characters long; the eighth is the blank after the figure.
      // Comparing that blank too keeps a longer number, such as 24000 for 2400, from passing.
      EXPECT_EQ(texts[1].substr(0, 8 + figure.size()), "  Bps: " + figure + " ");
    }
  }
}

TEST_F(DropFileTest, MissingFileIsNamedAndTakesAboutThreeSeconds) {
  int64_t before = platform::ClockMillis();
  EXPECT_EQ(LoadDropFile("nowhere/DOOR.SYS"), 1);
  EXPECT_EQ(console, " \026 Cannot find nowhere/DOOR.SYS\r\n");
  // Three clock seconds for the sysop to read it; the beep takes none.
  int64_t waited = platform::ClockMillis() - before;
  // The wait counts changes of the clock second. Begun in the middle of a second, the first change
  // comes early, so three of them take between two and three full seconds.
  EXPECT_GE(waited, 2000);
  EXPECT_LE(waited, 3000);
}

TEST_F(DropFileTest, NoiseNeverCrashes) {
  // A fixed seed gives the same 400 files on every run, so a failure can be repeated.
  std::mt19937 random(11);
  const char* names[] = {"DOOR.SYS", "DORINFO1.DEF", "CHAIN.TXT", "DOOR32.SYS"};
  for (int round = 0; round < 400; ++round) {
    std::string content;
    size_t length = random() % 3000;
    for (size_t i = 0; i < length; ++i) {
      // Of eight picks, one is a line feed, one a carriage return and one a digit; the other five
      // give any byte. The extra line ends and digits let the noise get past the first fields.
      int pick = static_cast<int>(random() % 8);
      content += pick == 0   ? '\n'
                 : pick == 1 ? '\r'
                 : pick == 2 ? static_cast<char>('0' + random() % 10)
                             : static_cast<char>(random() % 256);
    }
    const char* name = names[round % 4];
    WriteFile(name, content);
    DoorInitSession();
    int result = LoadDropFile(name);
    EXPECT_TRUE(result == kDoorContinue || result == kExitStartupError) << name << " gave " << result;
    EXPECT_LE(DoorSession().UserName.size(), 34u);
  }
}

TEST(DropLayout, TheKindIsChosenByTheFileName) {
  // Case and directory are ignored, with both slash and backslash as separators, but the last part
  // of the path must match in full: DOOR.SYS.BAK has no kind, nor has a file inside a directory
  // called DOOR.SYS. DORINFO accepts differing characters before its extension.
  struct {
    const char* path;
    const char* kind;  // nullptr: no kind has the name
  } cases[] = {
      {"DOOR.SYS", "DOOR.SYS"},
      {"door.sys", "DOOR.SYS"},
      {"/bbs/node1/Door.Sys", "DOOR.SYS"},
      {"C:\\BBS\\NODE1\\DOOR.SYS", "DOOR.SYS"},
      {"door32.sys", "DOOR32.SYS"},
      {"DORINFO1.DEF", "DORINFO"},
      {"/bbs/temp/dorinfoA.def", "DORINFO"},
      {"Dorinfo10.Def", "DORINFO"},
      {"chain.txt", "CHAIN.TXT"},
      {"/bbs/door.d/CALLINFO.BBS", "CALLINFO.BBS"},
      {"pcboard.sys", "PCBOARD.SYS"},
      {"SFDOORS.DAT", "SFDOORS.DAT"},
      {"ExitInfo.Bbs", "EXITINFO.BBS"},
      {"doorfile.sr", "DOORFILE.SR"},
      {"tribbs.sys", "TRIBBS.SYS"},
      {"info.bbs", "INFO.BBS"},
      {"Jumper.Dat", "JUMPER.DAT"},
      {"DOR.SYS", nullptr},
      {"DOOR.SYS.BAK", nullptr},
      {"DOORS.SYS", nullptr},
      {"/bbs/DOOR.SYS/notes.txt", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const char* kind = DropKindOfName(c.path);
    // A null kind is turned into "none" first, because a std::string must not be built from a null
    // pointer; strings also compare by text, not by address.
    EXPECT_EQ(kind == nullptr ? std::string("none") : std::string(kind),
              c.kind == nullptr ? std::string("none") : std::string(c.kind))
        << c.path;
  }
}

// DoorStart: the command line, the switches and the line.
class DoorStartTest : public DoorFixture {
 protected:
  // Puts the program name in front, as argv[0] would be, and runs both steps of a start. argv
  // points into the strings of args, so args must stay unchanged and alive until the calls are
  // done.
  int Start(std::vector<std::string> args) {
    args.insert(args.begin(), "frothwit");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    return DoorStart();
  }
};

TEST_F(DoorStartTest, NeedsADropFileOrLocalMode) {
  EXPECT_EQ(Start({}), 1);
  EXPECT_EQ(console,
            " \026 A path to your door drop file MUST be specified on the command line.\r\n"
            "   This door cannot operate without it!  Halting door operation.\r\n");
}

TEST_F(DoorStartTest, RejectsABadNodeNumber) {
  // No DOOR.SYS exists here, yet the output complains of the node alone, so the node is checked
  // before the file is read. 99999 is a number but out of range.
  for (const char* node : {"x", "1x", "99999"}) {
    NewScene();
    EXPECT_EQ(Start({"DOOR.SYS", node}), 1) << node;
    EXPECT_EQ(console,
              " \026 The node number passed to this door is invalid.  Please\r\n"
              "   correct and retry.\r\n")
        << node;
  }
}

TEST_F(DoorStartTest, LocalDropFileRunsWithoutTheLine) {
  std::vector<std::string> lines = DoorSysLines();
  lines[0] = "COM0:";
  WriteFile("DOOR.SYS", Join(lines));
  // Switches work with a slash or a dash and in either case. The messages come in a set order,
  // node first and drop file last, and port COM0 means that no line is opened.
  EXPECT_EQ(Start({"DOOR.SYS", "2", "/NS", "-nb", "/F"}), kDoorContinue);
  EXPECT_EQ(console,
            " \026 Operating as node #2.\r\n"
            " \026 SYSOP snoop toggled off from command line.\r\n"
            " \026 Status bar toggled off from command line.\r\n"
            " \026 Fossil will be initialized.\r\n"
            " \026 Reading door drop file DOOR.SYS.\r\n");
  EXPECT_EQ(DoorSession().NodeNumber, 2);
  EXPECT_FALSE(DoorSession().Snoop);
  EXPECT_EQ(DoorSession().StatusBarType, 0);
  EXPECT_EQ(DoorSession().BottomRow, 25);
  EXPECT_TRUE(DoorSession().FossilEnabled);
  EXPECT_TRUE(DoorSession().LocalMode);
}

TEST_F(DoorStartTest, NoStatusBarKeepsTheGamesBarForAltB) {
  DoorSession().StatusBarType = 1;
  // Answers the local login that /L starts: a name, then Enter alone for the graphics question.
  Type("Sysop\r\r");
  EXPECT_EQ(Start({"/L", "/NB"}), kDoorContinue);
  EXPECT_EQ(DoorSession().StatusBarType, 0);
  EXPECT_EQ(DoorSession().AltStatusBarType, 1);
}

// A line that cannot be opened is named with the system's reason, and the
// door ends as at a start-up error, whether or not it was to set up the
// driver.
TEST_F(DoorStartTest, RealPortWithoutALineFails) {
  setenv("FROTHWIT_COM1", "/nonexistent/ttyS0", 1);  // no device, whatever this machine has
  WriteFile("DOOR.SYS", Join(DoorSysLines()));
  // The outcome is the same both ways; with FossilEnabled there is one more console line, naming
  // the port.
  for (bool fossil : {true, false}) {
    NewScene();
    DoorSession().FossilEnabled = fossil;
    EXPECT_EQ(Start({"DOOR.SYS"}), kExitStartupError);
    EXPECT_EQ(console, std::string(" \026 Reading door drop file DOOR.SYS.\r\n"
                                   " \026 Initializing fossil routines for COM1:\r\n") +
                           (fossil ? " \026 Error initializing comport #1.\r\n" : "") +
                           " \026 The caller's line cannot be opened: /nonexistent/ttyS0: No such file or "
                           "directory\r\n");
  }
}

// Every start-up failure is one dated line with the node in FROTHWIT.LOG,
// naming the file and the system's reason, whatever the console shows.
TEST_F(DoorStartTest, FailuresGoToTheSysopsLogWithTheNodeAndTheReason) {
  // Keeps a value from the surroundings out of the test, which reads the log in the current
  // directory.
  unsetenv("FROTHWIT_LOG");
  // The log gives full paths even though the command line names the files by relative ones.
  std::string here = std::filesystem::current_path().string();
  std::vector<std::string> noPort = DoorSysLines();
  noPort[0] = "PORT1";  // no COM before the port
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string dropFile;  // written as DOOR.SYS when not empty
    std::string wanted;    // the log line after the date, the time and a blank
  } cases[] = {
      {"no drop file named", {}, "", "frothwit: no drop file named on the command line"},
      {"node not a number", {"DOOR.SYS", "2x"}, "", "frothwit: the node number '2x' on the command line"},
      {"drop file missing",
       {"nowhere/DOOR.SYS", "3"},
       "",
       "frothwit node 3: cannot open the drop file " + here + "/nowhere/DOOR.SYS: No such file or directory"},
      {"drop file unreadable",
       {"DOOR.SYS", "4"},
       Join(noPort),
       "frothwit node 4: cannot read the drop file " + here + "/DOOR.SYS as DOOR.SYS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NewScene();
    std::filesystem::remove("FROTHWIT.LOG");
    std::filesystem::remove("DOOR.SYS");
    if (!c.dropFile.empty()) WriteFile("DOOR.SYS", c.dropFile);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "frothwit");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    // The log is started between parsing and DoorStart, which the Start helper has no place for,
    // so the arguments are built by hand here.
    StartDoorLog();
    EXPECT_EQ(DoorStart(), kExitStartupError);
    std::string log = ReadFile("FROTHWIT.LOG");
    // The date, the time and a blank take 20 characters. A shorter log must end the test here, as
    // substr throws when its start lies beyond the end.
    ASSERT_GT(log.size(), 20u);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(log.substr(20, c.wanted.size()), c.wanted) << log;
  }
  // The log's state lives outside the session, so it is put back for the tests that follow.
  common::ResetSysopLog();
}

TEST_F(DoorStartTest, LocalLoginAsksNameAndGraphics) {
  using namespace std::string_literals;
  // The s suffix makes strings that keep an embedded zero byte, needed for the extended key. In
  // the backspace case "Boz" loses two letters, leaving "B", and "ob" completes it.
  struct {
    std::string keys;
    const char* name;
    uint8_t graphics;
  } cases[] = {
      {"sysop TESTER\r\r"s, "sysop TESTER", 1},  // as typed; an empty answer is ANSI
      {"Bob\ry\r"s, "Bob", 1},
      {"Bob\rYes\r"s, "Bob", 1},
      {"Bob\rn\r"s, "Bob", 0},
      {"Bob\rx\r"s, "Bob", 0},
      {"Boz\b\bob\r\r"s, "Bob", 1},      // backspace edits
      {"\x7f\bBob\x1b\r\r"s, "Bob", 1},  // erasing nothing; controls are not typed
      {"\0HBob\r\r"s, "Bob", 1},         // extended keys are not typed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorInitSession();
    // A value other than the 60 expected below, which shows that local login sets the time itself.
    // The missing drop file on the command line is likewise passed over because of /L.
    DoorSession().TimeLeft = 5;
    NewScene();
    Type(c.keys);
    EXPECT_EQ(Start({"/L", "missing/DOOR.SYS"}), kDoorContinue);
    EXPECT_EQ(DoorSession().UserName, c.name);
    EXPECT_EQ(DoorSession().Graphics, c.graphics);
    EXPECT_TRUE(DoorSession().LocalMode);
    EXPECT_EQ(DoorSession().TimeLeft, 60);
    EXPECT_EQ(DoorSession().BaudRate, 38400);
    EXPECT_EQ(DoorSession().ComPort, 0);
    EXPECT_FALSE(DoorSession().FossilEnabled);
    // rfind with position 0 can match nowhere but at the start, so this asks whether console
    // begins with the text.
    EXPECT_EQ(console.rfind(" \026 Operating in local mode.\r\n \026 Ctrl-C leaves the game at any prompt; "
                            "the player is saved.\r\n"
                            "What is your name: ",
                            0),
              0u)
        << Printable(console);
  }
}

TEST_F(DoorStartTest, LocalLoginEchoesOnTheConsole) {
  // The backspace is echoed as back, blank, back, which wipes the "b" on the screen before "c"
  // takes its place.
  Type("Ab\bc\rn\r");
  EXPECT_EQ(Start({"/L"}), kDoorContinue);
  EXPECT_EQ(console,
            " \026 Operating in local mode.\r\n"
            " \026 Ctrl-C leaves the game at any prompt; the player is saved.\r\n"
            "What is your name: Ab\b \bc\r\n"
            "Do you wish ANSI graphics? (Y/n) n\r\n");
}

TEST_F(DoorStartTest, LocalLoginWithoutAKeyboardEndsTheSession) {
  // With no keyboard the name cannot be asked for. DoorStart still returns kDoorContinue, and
  // EndRequest is what tells the caller that the session is over.
  KeyboardGone();
  EXPECT_EQ(Start({"/L"}), kDoorContinue);
  EXPECT_TRUE(DoorSession().EndRequest);
  EXPECT_EQ(DoorSession().UserName, "");
}

// A player needs a name: Enter on nothing or on blanks asks again. Ctrl-C
// at the prompt ends the session before it begins.
TEST_F(DoorStartTest, LocalNameIsAskedAgainWhenEmptyAndCtrlCLeaves) {
  // Enter alone and two blanks are both turned down, "Bob" is taken, and the last Enter answers
  // the graphics question. The blanks are echoed, hence three after the colon in the second
  // prompt.
  Type("\r  \rBob\r\r");
  EXPECT_EQ(Start({"/L"}), kDoorContinue);
  EXPECT_EQ(DoorSession().UserName, "Bob");
  EXPECT_FALSE(DoorSession().EndRequest);
  EXPECT_TRUE(
      InOrder({"What is your name: \r\n", "What is your name:   \r\n", "What is your name: Bob\r\n"}));

  // A fresh session, so that the name and flags of the first half cannot decide the second.
  DoorInitSession();
  NewScene();
  Type("Bo\x03");
  EXPECT_EQ(Start({"/L"}), kDoorContinue);
  EXPECT_TRUE(DoorSession().EndRequest);
  EXPECT_EQ(console.find("Do you wish ANSI graphics?"), std::string::npos);
}

TEST_F(DoorStartTest, LocalNameTakesAtMostAPlayersName) {
  // Letters beyond the limit are dropped, and the Enter after them still ends the name.
  Type(std::string(50, 'a') + "\r\r");
  EXPECT_EQ(Start({"/L"}), kDoorContinue);
  EXPECT_EQ(DoorSession().UserName, std::string(kLocalNameLength, 'a'));
}

}  // namespace
