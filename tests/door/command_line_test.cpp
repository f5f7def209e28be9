#include "door/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/door_state.h"

namespace {

// Adds the program name as argv[0], which the parser must not count as a parameter. The pointers
// are taken after the insert, since that moves the strings.
void Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "frothwit");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

struct CommandLineCase {
  std::vector<std::string> args;
  std::vector<std::string> switches;  // each must be given
  std::vector<std::string> absent;    // each must not be given
  std::vector<std::string> plain;     // the plain parameters, in order
};

// Test output names a case by its command line.
void PrintTo(const CommandLineCase& c, std::ostream* out) {
  *out << "frothwit";
  for (const std::string& arg : c.args) *out << ' ' << arg;
}

class CommandLineTable : public ::testing::TestWithParam<CommandLineCase> {
  FreshDoorState state_;
};

class CommandLine : public ::testing::Test {
  FreshDoorState state_;
};

TEST_P(CommandLineTable, SplitsSwitchesAndPlainParameters) {
  const CommandLineCase& c = GetParam();
  Parse(c.args);
  for (const std::string& name : c.switches) EXPECT_TRUE(SwitchGiven(name)) << name;
  for (const std::string& name : c.absent) EXPECT_FALSE(SwitchGiven(name)) << name;
  ASSERT_EQ(PlainParamCount(), static_cast<int>(c.plain.size()));
  for (size_t i = 0; i < c.plain.size(); ++i) EXPECT_EQ(PlainParam(static_cast<int>(i) + 1), c.plain[i]);
  EXPECT_EQ(PlainParam(static_cast<int>(c.plain.size()) + 1), "");
  EXPECT_TRUE(UnknownSwitches().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTable,
    ::testing::Values(
        CommandLineCase{{"/L"}, {"L", "l"}, {"F", "NS"}, {}},
        CommandLineCase{{"/ns", "-NB", "/Ns"}, {"NS", "NB"}, {"L"}, {}},
        // Without a prefix NB is a plain parameter.
        CommandLineCase{{"NB"}, {}, {"NB"}, {"NB"}},
        CommandLineCase{{"/bbs/node1/DOOR.SYS", "2", "/F"}, {"F"}, {"L"}, {"/bbs/node1/DOOR.SYS", "2"}},
        // An absolute path that happens to be short is still a path.
        CommandLineCase{{"/l/door.sys", "/tmp"}, {}, {"L", "TMP"}, {"/l/door.sys", "/tmp"}},
        CommandLineCase{{"/"}, {}, {""}, {"/"}}, CommandLineCase{{"-h", "-Ns"}, {"H", "NS"}, {}, {}},
        CommandLineCase{{"/?"}, {"?"}, {"H"}, {}}, CommandLineCase{{"--help"}, {"H"}, {}, {}},
        CommandLineCase{{"--HELP", "door.sys"}, {"H"}, {}, {"door.sys"}},
        CommandLineCase{{"C:\\BBS\\DOOR.SYS", "1", "/NS"}, {"NS"}, {}, {"C:\\BBS\\DOOR.SYS", "1"}},
        // The caller's character set.
        CommandLineCase{{"DOOR.SYS", "/utf8"}, {"UTF8"}, {"CP437"}, {"DOOR.SYS"}},
        CommandLineCase{{"/CP437", "DOOR.SYS"}, {"CP437"}, {"UTF8"}, {"DOOR.SYS"}},
        CommandLineCase{{}, {}, {"L", "H"}, {}}));

// Switches the door does not know are kept as typed, for the door to
// refuse by name; the rest of the line is split as ever.
struct UnknownSwitchCase {
  std::vector<std::string> args;
  std::vector<std::string> unknown;
  std::vector<std::string> known;
  std::vector<std::string> plain;
};

void PrintTo(const UnknownSwitchCase& c, std::ostream* out) {
  *out << "frothwit";
  for (const std::string& arg : c.args) *out << ' ' << arg;
}

class UnknownSwitchTable : public ::testing::TestWithParam<UnknownSwitchCase> {
  FreshDoorState state_;
};

TEST_P(UnknownSwitchTable, KeepsTheUnknownAsTyped) {
  const UnknownSwitchCase& c = GetParam();
  Parse(c.args);
  EXPECT_EQ(UnknownSwitches(), c.unknown);
  for (const std::string& name : c.known) EXPECT_TRUE(SwitchGiven(name)) << name;
  for (const std::string& name : c.unknown) EXPECT_FALSE(SwitchGiven(name.substr(1))) << name;
  ASSERT_EQ(PlainParamCount(), static_cast<int>(c.plain.size()));
  for (size_t i = 0; i < c.plain.size(); ++i) EXPECT_EQ(PlainParam(static_cast<int>(i) + 1), c.plain[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownSwitchTable,
    ::testing::Values(
        // A typo of /STDIO is not a path: nothing is there, and it goes no
        // deeper than one directory.
        UnknownSwitchCase{{"DOOR.SYS", "1", "/STIDO"}, {"/STIDO"}, {}, {"DOOR.SYS", "1"}},
        UnknownSwitchCase{{"/socket", "/Sockets:3", "/STDIO"}, {"/socket", "/Sockets:3"}, {"STDIO"}, {}},
        // "-" always marks a switch.
        UnknownSwitchCase{{"-xyz", "-h"}, {"-xyz"}, {"H"}, {}},
        UnknownSwitchCase{{"/SOCKET:5", "--stdio"}, {"--stdio"}, {"SOCKET:5"}, {}},
        // A one-level path that exists is a path, one deeper always is.
        UnknownSwitchCase{
            {"/tmp", "/nowhere/DOOR.SYS", "/NOWHERE"}, {"/NOWHERE"}, {}, {"/tmp", "/nowhere/DOOR.SYS"}}));

TEST_F(CommandLine, KeepsAtMostThirtyOfEachKind) {
  std::vector<std::string> args;
  for (int i = 1; i <= 31; ++i) {
    const std::string number = std::to_string(i);
    args.push_back("-SOCKET:" + number);
  }
  for (int i = 1; i <= 31; ++i) {
    const std::string number = std::to_string(i);
    args.push_back("p" + number);
  }
  for (int i = 1; i <= 31; ++i) {
    const std::string number = std::to_string(i);
    args.push_back("-X" + number);
  }
  Parse(args);
  EXPECT_TRUE(SwitchGiven("SOCKET:30"));
  EXPECT_FALSE(SwitchGiven("SOCKET:31"));
  EXPECT_EQ(UnknownSwitches().size(), 30u);
  EXPECT_EQ(PlainParamCount(), 30);
  EXPECT_EQ(PlainParam(30), "p30");
}

TEST_F(CommandLine, ParsesAgainFromScratch) {
  Parse({"/L", "door.sys"});
  // The second call has to drop both the L and the plain parameter of the first.
  Parse({"/F"});
  EXPECT_FALSE(SwitchGiven("L"));
  EXPECT_EQ(PlainParamCount(), 0);
}

}  // namespace
