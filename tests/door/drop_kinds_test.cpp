// Every kind of drop file the door reads, each from a file written the way
// its BBS writes it: what the session holds afterwards, the refusal of a
// short or garbled file with its place, the kind by name and by /DROP:, and
// the documents' lists of kinds.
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
#include "door/drop_layouts.h"
#include "door/fossil_link.h"
#include "tests/support/document_lists.h"
#include "tests/support/door_fixture.h"

namespace {

// Builds sample drop files in memory, as lists of lines or as fixed-size binary records, writes
// them to disk and has LoadDropFile read them into the session. The builders return a good sample;
// With, Cut and the Record setters change single places in it, so a case differs from the good one
// only where it says. Load parses a command line, starts the session and then reads the file, in
// that order, keeping what went to standard error. The table-driven tests compare the session
// after a good load or the exact message after a refusal, and the last test compares the documents
// with the door's own lists.
std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// `count` lines of filler after `lines`.
std::vector<std::string> PadTo(std::vector<std::string> lines, size_t count) {
  while (lines.size() < count) lines.push_back("0");
  // The count is the total wanted, not the number added: DoorSys52 gives 36 lines and asks for 52,
  // so 16 lines of "0" follow. A list already that long comes back unchanged.
  return lines;
}

std::vector<std::string> With(std::vector<std::string> lines, size_t line, std::string value) {
  lines[line - 1] = std::move(value);
  return lines;
}

// Keeps the first `count` lines, to make a file that ends early. A count above the list's length
// would add blank lines instead of cutting.
std::vector<std::string> Cut(std::vector<std::string> lines, size_t count) {
  lines.resize(count);
  return lines;
}

// A binary record: `size` bytes of `fill`, with fields put at their offsets.
struct Record {
  // The raw file content. Its length is set once by the constructor and matters to the tests, so
  // the setters are meant to overwrite within it.
  std::string bytes;
  Record(size_t size, char fill) : bytes(size, fill) {}
  // Offsets count from 0. Exactly as many bytes as the text has are replaced, with no padding, so
  // a shorter text leaves the end of the old field standing: "28k8 " carries its own space to
  // cover the five bytes of "28800". Text running past the end would lengthen the record.
  Record& Text(size_t at, std::string_view text) {
    bytes.replace(at, text.size(), text);
    return *this;
  }
  // The value is taken unsigned so that bytes above 127 can be written plainly; 200 is stored as
  // C8h, which is how a refusal shows it.
  Record& Byte(size_t at, unsigned char value) {
    bytes[at] = static_cast<char>(value);
    return *this;
  }
  // Stores the low byte first: 300 is 012Ch, so 2Ch goes to `at` and 01h to `at + 1`. Only the
  // lowest 16 bits are kept.
  Record& Word(size_t at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    return *this;
  }
  // A length byte followed by the characters: a 12-letter name at 241 puts 12 there and the
  // letters in 242 to 253. What lies after the text keeps the fill, so a reader has to go by the
  // length. The text may be at most 255 bytes, or the length would wrap.
  Record& Pascal(size_t at, std::string_view text) {
    Byte(at, static_cast<unsigned char>(text.size()));
    return Text(at + 1, text);
  }
};

// GAP's DOOR.SYS in its 52 lines.
std::vector<std::string> DoorSys52() {
  return PadTo({"COM2:",      "19200",
                "8",          "3",
                "38400",      "Y",
                "Y",          "Y",
                "Y",          "ROSA PARKS",
                "Montgomery", "555-0101",
                "555-0102",   "NOPE",
                "100",        "12",
                "01/01/27",   "2700",
                "45",         "GR",
                "23",         "Y",
                "1,2,3",      "1",
                "01/01/99",   "7",
                "Z",          "0",
                "0",          "0",
                "9999",       "01/01/70",
                "C:\\BBS",    "C:\\BBS\\GEN",
                "Sysop",      "rosa"},
               52);
}

std::vector<std::string> DorInfo() {
  return {"QUIZ CENTRAL",
          "ADA",
          "LOVELACE",
          "COM1",
          "19200 BAUD-R,N,8,1",
          "0",
          "GRACE",
          "HOPPER",
          "ARLINGTON, VA",
          "1",
          "50",
          "75",
          "-1"};
}

std::vector<std::string> Door32() {
  return {"2", "7", "38400", "Mystic 1.12 A48", "17", "Alan Turing", "enigma", "30", "58", "1", "5"};
}

// WWIV's CHAIN.TXT, as its definition file's example has it (37 lines in WWIV 5).
std::vector<std::string> Chain() {
  return {"1",
          "MRBILL",
          "Bill",
          "",
          "47",
          "M",
          "16097.00",
          "05/19/89",
          "80",
          "25",
          "255",
          "0",
          "1",
          "1",
          "1",
          "2225.78",
          "F:\\WWIV\\GFILES\\",
          "F:\\WWIV\\DATA\\",
          "890519.LOG",
          "2400",
          "2",
          "MrBill's Abode",
          "MrBill",
          "83680",
          "554",
          "5050",
          "22",
          "42",
          "1",
          "8N1",
          "2400",
          "7400",
          "N",
          "N",
          "N",
          "0",
          "0"};
}

Record PcBoard() {
  // Spaces fill the gaps, so a text shorter than its field reads as padded. The speed expected is
  // the one at 18, not the 38400 at 13, and the name is the full one at 84, not the first name at
  // 25. The minutes are a word at 109, the node a byte at 111 and the port a character at 125.
  Record record(144, ' ');
  record.Text(0, "-1 0 0-1").Text(9, "-1").Text(11, "Y").Text(12, "A").Text(13, "38400").Text(18, "28800");
  record.Word(23, 5).Text(25, "MARIE").Text(84, "MARIE CURIE").Word(109, 50).Byte(111, 2).Text(125, "1");
  return record;
}

std::vector<std::string> SfDoors() {
  return PadTo({"12",     "NIKOLA TESLA", "PW",    "NIKOLA", "9600", "1",  "40",    "36000",
                "C:\\SF", "TRUE",         "20",    "0",      "0",    "60", "36000", "0",
                "FALSE",  "FALSE",        "FALSE", "38400",  "TRUE", "1",  "1",     "6"},
               32);
}

// Telegard's 19 lines: the port where the speed would be.
std::vector<std::string> SfDoorsTelegard() {
  return PadTo({"3", "EMMY NOETHER", "PW", "EMMY", "2", "33", "36000", "C:\\TG", "FALSE", "20"}, 19);
}

std::vector<std::string> CallInfo() {
  std::vector<std::string> lines = PadTo(
      {"JOHANN KEPLER", "3", "Linz", "30", "22", "COLOR", "PW", "5", "10", "10:00", "10:00 01/02/27", "ABC"},
      36);
  lines[23 - 1] = "20";
  lines[28 - 1] = "REMOTE";
  lines[29 - 1] = "COM3";
  lines[31 - 1] = "38400";
  lines[35 - 1] = "4";
  return lines;
}

std::vector<std::string> DoorFileSr() { return {"Sagan", "1 ", "1", "24", "19200", "2", "35", "Carl Sagan"}; }

std::vector<std::string> TriBbs() {
  return {"9", "Hedy Lamarr", "PW",    "50", "N", "Y", "44",    "555",   "Vienna", "11/09/14",
          "7", "1",           "14400", "0",  "Y", "Y", "Board", "Sysop", "hedy",   "N"};
}

// IcyBoard's 18 lines: no birth date, the node on line 10.
std::vector<std::string> TriBbsIcy() {
  return {"9", "Hedy Lamarr", "PW", "50", "N", "Y", "44",    "555",   "Vienna",
          "3", "0",           "0",  "0",  "Y", "Y", "Board", "Sysop", "hedy"};
}

std::vector<std::string> Jumper() {
  return {"2AM Place", "Sysop", "DARWIN", "14",    "Charles", "Darwin", "Shrewsbury", "50",   "2",
          "2400",      "0",     "TRUE",   "FALSE", "TRUE",    "TRUE",   "TRUE",       "FALSE"};
}

// QuickBBS's record (903 bytes) and RemoteAccess 2's (2363).
Record ExitInfoQuick() {
  // Byte 360 is 0Ch, which includes the bit 04h, and the case expects ANSI on. The page length is
  // the word at 389, and the port and the time left are not in the record at all; they come from
  // the DORINFO file beside it.
  Record record(903, '\0');
  record.Word(0, 14400).Pascal(241, "LISE MEITNER").Byte(360, 0x0C).Word(389, 22);
  return record;
}

Record ExitInfoRa2() {
  // The speed 33600 is above 32767, so the word has to be read unsigned; as a signed one it would
  // be -31936. Byte 360 lacks the bit 04h while byte 675 has it, and ANSI is expected off, so 675
  // must not be taken for the setting. The page length is at 723 in this longer record, not at
  // 389.
  Record record(2363, '\0');
  record.Word(0, 33600).Pascal(241, "LISE MEITNER").Byte(360, 0x08).Byte(675, 0x04).Word(723, 40);
  return record;
}

// The rows are filled by position, so a field added or moved here has to be added or moved in
// every row of KindCases.
struct KindCase {
  const char* label;
  const char* fileName;
  std::string content;
  const char* companionName;  // written beside it when not null
  std::string companion;
  // The session afterwards.
  std::string name;
  // 0 where neither the file's lines nor its name give a node.
  int16_t node;
  // 0 for a local call, and 1 where the layout holds no port number.
  int16_t comPort;
  bool local;
  int32_t speed;
  // Whole minutes, also where the file counts seconds.
  int16_t timeLeft;
  uint8_t ansi;
  uint8_t pageLength;
};

std::vector<KindCase> KindCases() {
  std::vector<KindCase> cases = {
      {"DOOR.SYS of 52 lines", "DOOR.SYS", Lines(DoorSys52()), nullptr, "", "Rosa Parks", 3, 2, false, 38400,
       45, 1, 23},
      {"DOOR.SYS of 31 lines, WWIV's port without a colon", "door.sys",
       Lines(Cut(With(With(DoorSys52(), 1, "COM1"), 20, "NG"), 31)), nullptr, "", "Rosa Parks", 3, 1, false,
       38400, 45, 0, 23},
      {"DOOR.SYS of a local call", "DOOR.SYS", Lines(With(DoorSys52(), 1, "COM0:")), nullptr, "",
       "Rosa Parks", 3, 0, true, 38400, 45, 1, 23},
      {"DORINFOx.DEF of node 4", "DORINFO4.DEF", Lines(DorInfo()), nullptr, "", "Grace Hopper", 4, 1, false,
       19200, 75, 1, 24},
      {"WWIV's dorinfo1.def without line 13, plain", "dorinfo1.def", Lines(With(Cut(DorInfo(), 12), 10, "0")),
       nullptr, "", "Grace Hopper", 1, 1, false, 19200, 75, 0, 24},
      {"DOOR32.SYS", "DOOR32.SYS", Lines(Door32()), nullptr, "", "Enigma", 5, 1, false, 38400, 58, 1, 24},
      {"WWIV's door32.sys, time in seconds", "door32.sys",
       Lines(With(With(With(Door32(), 3, "0"), 4, "WWIV 5.9.0.3456"), 9, "3540")), nullptr, "", "Enigma", 5,
       1, false, 38400, 59, 1, 24},
      {"CHAIN.TXT", "CHAIN.TXT", Lines(Chain()), nullptr, "", "Mrbill", 0, 2, false, 2400, 37, 1, 25},
      {"chain.txt of a local call", "chain.txt", Lines(With(With(Chain(), 15, "0"), 20, "KB")), nullptr, "",
       "Mrbill", 0, 0, true, 0, 37, 1, 25},
      {"PCBOARD.SYS", "PCBOARD.SYS", PcBoard().bytes, nullptr, "", "Marie Curie", 2, 1, false, 28800, 50, 1,
       24},
      {"PCBOARD.SYS of a local call, node in the last word", "pcboard.sys",
       PcBoard().Text(18, "Local").Text(125, "0").Byte(111, 255).Word(142, 300).bytes, nullptr, "",
       "Marie Curie", 300, 0, true, 0, 50, 1, 24},
      {"Spitfire's SFDOORS.DAT", "SFDOORS.DAT", Lines(SfDoors()), nullptr, "", "Nikola Tesla", 6, 1, false,
       9600, 40, 1, 24},
      {"Telegard's SFDOORS.DAT", "sfdoors.dat", Lines(SfDoorsTelegard()), nullptr, "", "Emmy Noether", 0, 2,
       false, 0, 33, 0, 24},
      {"CALLINFO.BBS", "CALLINFO.BBS", Lines(CallInfo()), nullptr, "", "Johann Kepler", 4, 3, false, 9600, 22,
       1, 20},
      {"CALLINFO.BBS at another speed", "callinfo.bbs", Lines(With(CallInfo(), 2, "7")), nullptr, "",
       "Johann Kepler", 4, 3, false, 38400, 22, 1, 20},
      {"QuickBBS's EXITINFO.BBS", "EXITINFO.BBS", ExitInfoQuick().bytes, "DORINFO1.DEF",
       Lines(With(DorInfo(), 12, "61")), "Lise Meitner", 1, 1, false, 14400, 61, 1, 22},
      {"RemoteAccess 2's EXITINFO.BBS", "exitinfo.bbs", ExitInfoRa2().bytes, "DORINFO2.DEF",
       Lines(With(DorInfo(), 4, "COM2")), "Lise Meitner", 2, 2, false, 33600, 75, 0, 40},
      {"DOORFILE.SR", "DOORFILE.SR", Lines(DoorFileSr()), nullptr, "", "Sagan", 0, 2, false, 19200, 35, 1,
       24},
      {"DOORFILE.SR with ANSI and time unknown", "doorfile.sr",
       Lines(With(With(DoorFileSr(), 2, "-1"), 7, "-1")), nullptr, "", "Sagan", 0, 2, false, 19200, 60, 0,
       24},
      {"TRIBBS.SYS", "TRIBBS.SYS", Lines(TriBbs()), nullptr, "", "Hedy Lamarr", 7, 1, false, 14400, 44, 1,
       24},
      {"IcyBoard's TRIBBS.SYS of a local call", "tribbs.sys", Lines(TriBbsIcy()), nullptr, "", "Hedy Lamarr",
       3, 0, true, 0, 44, 1, 24},
      {"JUMPER.DAT", "JUMPER.DAT", Lines(Jumper()), nullptr, "", "Darwin", 0, 2, false, 2400, 50, 1, 24},
      {"JUMPER.DAT with LF line ends", "jumper.dat", Lines(Jumper(), "\n"), nullptr, "", "Darwin", 0, 2,
       false, 2400, 50, 1, 24},
  };
  return cases;
}

// Adds a loader that goes through the command line to the fixture, whose WriteFile and console the
// tests use directly.
class DropKindsTest : public DoorFixture {
 protected:
  // Loads the file with the command line's switches, as DoorStart would;
  // standard error is kept.
  int Load(const std::string& path, std::vector<std::string> switches = {}) {
    // Owns the strings that argv points into, so it has to be complete before the pointers are
    // taken and has to outlive the parse. The program's name comes first, as in a real argv.
    std::vector<std::string> args = {"frothwit", path};
    args.insert(args.end(), switches.begin(), switches.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    DoorInitSession();
    // Starting from 0 keeps a time left by an earlier load from passing for one that was read.
    DoorSession().TimeLeft = 0;  // the BBS's time
    console.clear();
    // From here to the matching Get call standard error is held back; GoogleTest allows one such
    // capture at a time, so no early return may come between.
    testing::internal::CaptureStderr();
    int result = LoadDropFile(path);
    errors = testing::internal::GetCapturedStderr();
    return result;
  }
  // Replaced by each Load, so check it before loading again.
  std::string errors;
};

// Runs every row through the same load and compares eight session fields. The label in the trace
// tells which row failed.
TEST_F(DropKindsTest, EveryKindGivesTheCallerAndTheLine) {
  for (const KindCase& c : KindCases()) {
    SCOPED_TRACE(c.label);
    // Some names differ only in case, and a DORINFO file left from one row could serve as the
    // companion of the next, so each row starts with an empty directory.
    std::filesystem::remove_all("drop");
    std::filesystem::create_directory("drop");
    std::string path = std::string("drop/") + c.fileName;
    WriteFile(path, c.content);
    if (c.companionName != nullptr) WriteFile(std::string("drop/") + c.companionName, c.companion);
    // Stops the test at a refused file, since the session checks below would only report
    // leftovers.
    ASSERT_EQ(Load(path), kDoorContinue) << errors;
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

// The node on the command line wins over the drop file's.
TEST_F(DropKindsTest, TheCommandLinesNodeStands) {
  WriteFile("DOOR.SYS", Lines(DoorSys52()));
  ParseCommandLine(0, nullptr);
  DoorInitSession();
  DoorSession().NodeNumber = 9;
  ASSERT_EQ(LoadDropFile("DOOR.SYS"), kDoorContinue);
  EXPECT_EQ(DoorSession().NodeNumber, 9);
}

// One digit is the node itself except 0, which is 10; one letter continues from A as 10 to Z as
// 35. Two characters are read as hexadecimal, so 10 is 16 and 1F is 31. No character at all gives
// 0.
TEST_F(DropKindsTest, DorInfosNodeIsInItsName) {
  struct {
    const char* name;
    int16_t node;
  } cases[] = {
      {"DORINFO1.DEF", 1},   {"dorinfo9.def", 9},   {"DORINFO0.DEF", 10},  // QuickBBS's 0 for node 10
      {"DORINFOA.DEF", 10},  {"DORINFOF.DEF", 15},  {"dorinfoz.def", 35},  // letters from 10 on
      {"DORINFO10.DEF", 16}, {"DORINFO1F.DEF", 31},                        // Synchronet's hexadecimal
      {"DORINFO.DEF", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("drop");
    std::filesystem::create_directory("drop");
    // The content is the same for each name, so only the name can account for the node.
    WriteFile(std::string("drop/") + c.name, Lines(DorInfo()));
    ASSERT_EQ(Load(std::string("drop/") + c.name), kDoorContinue) << errors;
    EXPECT_EQ(DoorSession().NodeNumber, c.node);
  }
}

// A file that is short or holds a field not as its kind writes it is
// refused, naming the file, the place and what was expected there.
TEST_F(DropKindsTest, AShortOrGarbledFileIsRefusedWithThePlace) {
  // The messages give the full path although the file is named by a relative one.
  std::string here = std::filesystem::current_path().string();
  struct Case {
    const char* fileName;
    std::string content;
    std::string wanted;  // after "frothwit: cannot read the drop file <dir>/<file> as "
  } cases[] = {
      {"DOOR.SYS", Lines(With(DoorSys52(), 19, "lots")),
       "DOOR.SYS: line 19: expected the minutes left (a number), found \"lots\""},
      {"DOOR.SYS", Lines(With(DoorSys52(), 19, "99999")),
       "DOOR.SYS: line 19: expected the minutes left (a number), found \"99999\""},
      {"DOOR.SYS", Lines(Cut(DoorSys52(), 2)),
       "DOOR.SYS: line 5: expected the caller's speed (a speed in bits per second, Y or N), but the file "
       "ends "
       "after line 2"},
      {"DOOR.SYS", Lines(With(DoorSys52(), 1, "PORT1")),
       "DOOR.SYS: line 1: expected the serial port (a port such as COM1), found \"PORT1\""},
      {"DOOR.SYS", Lines(With(DoorSys52(), 10, "\x1b ")),
       "DOOR.SYS: line 10: expected the caller's name (a name), found a blank line"},
      {"DORINFO1.DEF", Lines(With(DorInfo(), 5, "FAST")),
       "DORINFO: line 5: expected the caller's speed (a speed in bits per second), found \"FAST\""},
      {"DORINFO1.DEF", Lines(With(DorInfo(), 4, "COMX")),
       "DORINFO: line 4: expected the serial port (a port such as COM1), found \"COMX\""},
      {"DOOR32.SYS", Lines(With(Door32(), 1, "3")),
       "DOOR32.SYS: line 1: expected the kind of line (a number), found \"3\""},
      {"DOOR32.SYS", Lines(Cut(Door32(), 8)),
       "DOOR32.SYS: line 9: expected the minutes left (a number), but the file ends after line 8"},
      {"CHAIN.TXT", Lines(With(Chain(), 16, "soon")),
       "CHAIN.TXT: line 16: expected the seconds left (a number), found \"soon\""},
      {"CHAIN.TXT", Lines(Cut(Chain(), 12)),
       "CHAIN.TXT: line 21: expected the serial port (a number), but the file ends after line 12"},
      {"PCBOARD.SYS", PcBoard().Text(11, " ").bytes,
       "PCBOARD.SYS: offset 11: expected the ANSI setting (one of YN7), found 20h"},
      {"PCBOARD.SYS", PcBoard().bytes.substr(0, 100),
       "PCBOARD.SYS: offset 125: expected the serial port (a byte), but the file has 100 bytes"},
      {"PCBOARD.SYS", PcBoard().Text(18, "28k8 ").bytes,
       "PCBOARD.SYS: offset 18: expected the caller's speed (a right-aligned number, or LOCAL), found 32 38 "
       "6B 38 "
       "20h"},
      {"SFDOORS.DAT", Lines(With(SfDoors(), 10, "MAYBE")),
       "SFDOORS.DAT: line 10: expected the ANSI setting (TRUE or FALSE), found \"MAYBE\""},
      {"SFDOORS.DAT", Lines(Cut(SfDoorsTelegard(), 4)),
       "SFDOORS.DAT (Telegard): line 5: expected the serial port (a number), but the file ends after line 4"},
      {"CALLINFO.BBS", Lines(With(CallInfo(), 2, "9")),
       "CALLINFO.BBS: line 2: expected the caller's speed (a speed code from 0 to 7), found \"9\""},
      {"CALLINFO.BBS", Lines(With(CallInfo(), 28, "ONLINE")),
       "CALLINFO.BBS: line 28: expected whether the call is local (LOCAL or REMOTE), found \"ONLINE\""},
      {"EXITINFO.BBS", ExitInfoQuick().bytes.substr(0, 300),
       "EXITINFO.BBS: offset 360: expected the ANSI setting (a byte), but the file has 300 bytes"},
      {"EXITINFO.BBS", ExitInfoQuick().Byte(241, 200).bytes,
       "EXITINFO.BBS: offset 241: expected the caller's name (a name), found C8h"},
      {"DOORFILE.SR", Lines(With(DoorFileSr(), 6, "A")),
       "DOORFILE.SR: line 6: expected the serial port (a number), found \"A\""},
      {"TRIBBS.SYS", Lines(With(TriBbs(), 6, "X")),
       "TRIBBS.SYS: line 6: expected the ANSI setting (Y or N), found \"X\""},
      {"JUMPER.DAT", Lines(With(Jumper(), 16, "")),
       "JUMPER.DAT: line 16: expected the ANSI setting (TRUE or FALSE), found a blank line"},
      {"INFO.BBS", Lines({"anything"}),
       "INFO.BBS: no description of Phoenix BBS's INFO.BBS layout is published, so the door does not guess "
       "at "
       "it; describe its lines in a map given with /DROPMAP:FILE (man 6 frothwit), or have the BBS write "
       "DOOR.SYS or DORINFO1.DEF for this door"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    std::filesystem::remove_all("drop");
    std::filesystem::create_directory("drop");
    std::string path = std::string("drop/") + c.fileName;
    WriteFile(path, c.content);
    // Without its companion the record would be refused for that reason, and the offsets would go
    // untested.
    if (std::string(c.fileName) == "EXITINFO.BBS") WriteFile("drop/DORINFO1.DEF", Lines(DorInfo()));
    // A copy, taken before the load so that the name can be compared afterwards.
    DoorSessionRec before = DoorSession();
    EXPECT_EQ(Load(path), kExitStartupError);
    EXPECT_EQ(errors, "frothwit: cannot read the drop file " + here + "/drop/" + c.fileName + " as " +
                          c.wanted + "\n");
    // The console shows the path as it was given, not the full one. \026 is octal, the single byte
    // 16h.
    EXPECT_EQ(console, " \026 Reading door drop file " + path + ".\r\nError reading " + path + ".\r\n");
    EXPECT_EQ(DoorSession().UserName, before.UserName) << "nothing of a refused file is taken";
  }
}

// The record itself is good, so only the absent companion can cause the refusal. The message names
// the directory searched, which is the drop file's own and not the current one.
TEST_F(DropKindsTest, ExitInfoWithoutItsDorInfoIsRefused) {
  std::filesystem::create_directory("drop");
  WriteFile("drop/EXITINFO.BBS", ExitInfoQuick().bytes);
  std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(Load("drop/EXITINFO.BBS"), kExitStartupError);
  EXPECT_EQ(errors,
            "frothwit: cannot read the drop file " + here +
                "/drop/EXITINFO.BBS as EXITINFO.BBS: the DORINFO*.DEF the BBS writes beside it (with the "
                "port and the time left) is not in " +
                here + "/drop\n");
}

// First a good file under an unknown name, then the same kinds of content with the switch naming
// the layout.
TEST_F(DropKindsTest, ANameNoKindHasIsRefusedAndDropNamesTheKind) {
  std::string here = std::filesystem::current_path().string();
  WriteFile("node1.drop", Lines(DoorSys52()));
  EXPECT_EQ(Load("node1.drop"), kExitStartupError);
  EXPECT_EQ(errors, "frothwit: cannot read the drop file " + here +
                        "/node1.drop: node1.drop is not the name of a drop file the door knows (" +
                        DropKindNames() + "); name its kind with /DROP:KIND\n");
  // The messages are compared using DropKindNames itself, which would accept any list; this check
  // pins the start of the list and its order.
  EXPECT_NE(DropKindNames().find("DOOR.SYS, DORINFO, DOOR32.SYS, CHAIN.TXT"), std::string::npos);

  // The kind is matched without regard to case, with or without its dot and extension, and the
  // switch may start with a slash or a hyphen. An unknown kind is refused even though DOOR.SYS
  // alone would have been recognised.
  struct {
    std::string switchText;
    std::string fileName;
    std::string content;
    std::string name;  // the caller read, or empty for a refusal
  } cases[] = {
      {"/DROP:DOOR.SYS", "node1.drop", Lines(DoorSys52()), "Rosa Parks"},
      {"/drop:doorsys", "node1.drop", Lines(DoorSys52()), "Rosa Parks"},
      {"-DROP:Chain", "DOOR.SYS", Lines(Chain()), "Mrbill"},  // over a file's own name
      {"/DROP:chain.txt", "callinfo.bbs", Lines(Chain()), "Mrbill"},
      {"/DROP:NONSUCH", "DOOR.SYS", Lines(DoorSys52()), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switchText);
    WriteFile(c.fileName, c.content);
    int result = Load(c.fileName, {c.switchText});
    if (c.name.empty()) {
      EXPECT_EQ(result, kExitStartupError);
      // The switch's text is written out here, so another refusal row would need its own wording.
      EXPECT_EQ(errors, "frothwit: cannot read the drop file " + here + "/" + c.fileName +
                            ": /DROP:NONSUCH names no kind of drop file the door knows (" + DropKindNames() +
                            ")\n");
    } else {
      ASSERT_EQ(result, kDoorContinue) << errors;
      EXPECT_EQ(DoorSession().UserName, c.name);
    }
  }
}

// The manual page and the sysop's guide list the kinds of the table: the
// text between their markers is the table's own list.
TEST(DropKindsDocuments, ListTheTablesKinds) {
  ExpectDocumentsList(
      {
          {"docs/man/frothwit.6.in", ".\\\" drop-file kinds begin\n", ".\\\" drop-file kinds end\n",
           DropKindsManList()},
          {"docs/sysop-guide.md", "<!-- drop-file kinds begin -->\n", "<!-- drop-file kinds end -->\n",
           DropKindsGuideTable()},
      },
      "drop-file kinds");
  // Every kind is in the lists.
  for (const DropLayoutRow& row : DropLayoutRows()) {
    // The comparison above only shows that the documents match the generated list. This shows that
    // the list leaves out no row of the table.
    EXPECT_NE(DropKindsGuideTable().find(row.writers), std::string::npos) << row.kind;
  }
}

}  // namespace
