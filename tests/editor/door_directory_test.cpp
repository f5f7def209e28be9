// fw_util --init: the door directory it makes, byte for byte, and the
// existing door it refuses to overwrite.
#include "editor/door_directory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "common/record_file.h"
#include "common/records.h"
#include "platform/process/clock.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Gives one question in the text form the share files use: the question line, an empty second
// line, four answers, the right answer as a number, two zeros and an empty line. The number counts
// from A, so 'B' becomes 2 and 'D' becomes 4.
std::string QuestionBlock(const std::string& line1, char right) {
  return line1 + "\r\n\r\nOne\r\nTwo\r\nThree\r\nFour\r\n" + std::to_string(right - 'A' + 1) +
         "\r\n0\r\n0\r\n\r\n";
}

// Lays out a share directory and a request that points at it. Some paths here are relative and
// others start with dir_, so the scratch directory has to be the current one for both to meet.
class DoorDirectoryTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    // GAMEINFO.FW takes its date from the clock, so the clock is fixed; the first test reads this
    // day back as 07/04/2025.
    platform::UseSimulatedClock(2025, 7, 4, 12, 0, 0);
    fs::create_directories("share/help");
    Put("share/questions.txt",
        QuestionBlock("First question?", 'B') + QuestionBlock("Second question?", 'D'));
    Put("share/INSTRUCT.FW", "How to play.\r\n");
    Put("share/PASSOUT.ASC", "You passed out.\r\n");
    Put("share/help/MAIN.HLP", std::string(142, 'h'));
    Put("share/help/MAIN.txt", "the help file's source");  // a source tree's share: not copied
    Put("share/README.md", "not a door file");
    request.shareDir = dir_ + "/share";
    request.directory = dir_ + "/door";
    request.bbsName = "Moon Base BBS";
    request.sysopName = "Ada Sysop";
  }
  DoorDirectoryRequest request;
};

TEST_F(DoorDirectoryTest, MakesEveryFileOfAReadyDoor) {
  DoorDirectoryResult result = MakeDoorDirectory(request);
  ASSERT_TRUE(result.made) << result.message;
  std::string door = dir_ + "/door/";
  EXPECT_EQ(Get(door + "FROTHWIT.CFG"), "Moon Base BBS\r\nAda Sysop\r\n" + door + "BULLET10.ASC\r\n" + door +
                                            "BULLET10.ANS\r\nY\r\n0\r\nY\r\n0\r\n");
  EXPECT_EQ(Get(door + "GAMEINFO.FW"), "07/04/2025\r\n");  // this month: no reset at the first call
  PlayerBytes placeholder = EncodePlayer(EmptyPlayer());
  EXPECT_EQ(Get(door + "PLAYERS.DAT"), std::string(placeholder.begin(), placeholder.end()));
  EXPECT_EQ(Get(door + "INSTRUCT.FW"), "How to play.\r\n");
  EXPECT_EQ(Get(door + "PASSOUT.ASC"), "You passed out.\r\n");
  EXPECT_EQ(Get(door + "MAIN.HLP"), std::string(142, 'h'));
  for (const char* source : {"questions.txt", "MAIN.txt", "README.md"})
    EXPECT_FALSE(fs::exists(door + source));

  QuestionFile bank;
  ASSERT_EQ(OpenQuestionFile(bank, door + "QUESTION.DAT"), 0);
  int32_t count = 0;
  EXPECT_EQ(QuestionRecordCount(bank, count), 0);
  QuestionRec second;
  // Record 0 is the placeholder, so the second question is record 2, and two questions make a
  // count of 3 while result.questions stays at 2.
  EXPECT_EQ(ReadQuestion(bank, 2, second), 0);
  CloseQuestionFile(bank);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(result.questions, 2);
  EXPECT_EQ(second.QuestionLine1, "Second question?");
  EXPECT_EQ(second.RecordNo, 2);
}

// The refusal has to come before anything is written: both old files keep their bytes, and neither
// QUESTION.DAT nor INSTRUCT.FW appears.
TEST_F(DoorDirectoryTest, LeavesAnExistingDoorAsItWasUnlessForced) {
  // The door's own files, one under a lower-case name as DOS copies leave them.
  fs::create_directories("door");
  Put("door/players.dat", "the sysop's players");
  Put("door/FROTHWIT.CFG", "the sysop's settings");
  DoorDirectoryResult refused = MakeDoorDirectory(request);
  EXPECT_FALSE(refused.made);
  // The file on disk is players.dat, yet the message must have the upper-case name, so the check
  // for an existing door cannot depend on the case of a file name.
  EXPECT_NE(refused.message.find("PLAYERS.DAT"), std::string::npos) << refused.message;
  EXPECT_NE(refused.message.find("--force"), std::string::npos) << refused.message;
  EXPECT_EQ(Get("door/players.dat"), "the sysop's players");
  EXPECT_EQ(Get("door/FROTHWIT.CFG"), "the sysop's settings");
  EXPECT_FALSE(fs::exists("door/QUESTION.DAT"));
  EXPECT_FALSE(fs::exists("door/INSTRUCT.FW"));

  request.force = true;
  DoorDirectoryResult forced = MakeDoorDirectory(request);
  ASSERT_TRUE(forced.made) << forced.message;
  // One player file, whatever its name's case, holding only the placeholder.
  std::vector<std::string> playerFiles;
  // Where file names are case-sensitive, a forced run that just wrote PLAYERS.DAT would leave
  // players.dat beside it. Comparing upper-cased names finds both, so a count of 1 shows that the
  // old file is gone or was written over.
  for (const fs::directory_entry& entry : fs::directory_iterator("door")) {
    std::string name = entry.path().filename().string();
    // toupper is undefined for a negative char, hence the step through unsigned char.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "PLAYERS.DAT") playerFiles.push_back(entry.path().string());
  }
  ASSERT_EQ(playerFiles.size(), 1u);
  PlayerBytes placeholder = EncodePlayer(EmptyPlayer());
  EXPECT_EQ(Get(playerFiles[0]), std::string(placeholder.begin(), placeholder.end()));
  EXPECT_EQ(Get("door/FROTHWIT.CFG").substr(0, 15), "Moon Base BBS\r\n");
}

// The directory's name alone has 70 characters and "/BULLET10.ASC" adds 13, so each full path is
// longer than 83 even before dir_ is counted. The door is still made, with bare file names as the
// bulletins.
TEST_F(DoorDirectoryTest, BulletinPathsTooLongForTheConfigurationAreNamesInTheDirectory) {
  request.directory = dir_ + "/" + std::string(70, 'd');
  DoorDirectoryResult result = MakeDoorDirectory(request);
  ASSERT_TRUE(result.made) << result.message;
  EXPECT_EQ(result.asciiBulletin, "BULLET10.ASC");
  EXPECT_EQ(result.ansiBulletin, "BULLET10.ANS");
}

TEST_F(DoorDirectoryTest, NamesWhatStopsIt) {
  struct Case {
    const char* name;
    std::string share, directory, wanted;
  };
  // No directory can be created below a regular file, which gives the second case its failure
  // without touching permissions.
  Put("blocker", "a file where the directory should be");
  const Case cases[] = {
      {"no shared files", dir_ + "/nowhere", dir_ + "/door", dir_ + "/nowhere/questions.txt"},
      {"directory cannot be made", dir_ + "/share", dir_ + "/blocker/door", dir_ + "/blocker/door"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    request.shareDir = c.share;
    request.directory = c.directory;
    DoorDirectoryResult result = MakeDoorDirectory(request);
    EXPECT_FALSE(result.made);
    EXPECT_NE(result.message.find(c.wanted), std::string::npos) << result.message;
  }
}

}  // namespace

namespace {

// Packs named on the command line go into the bank after the starter bank,
// in the order named; a question a pack shares with the bank goes in once,
// and an unknown name makes nothing at all.
class DoorDirectoryPacksTest : public DoorDirectoryTest {
 protected:
  // Science shares nothing with the starter bank while history repeats one of its questions, so
  // the packs can add 2 and 1. notes.md must not be taken for a pack.
  void SetUp() override {
    DoorDirectoryTest::SetUp();
    fs::create_directories("share/packs");
    Put("share/packs/science.txt", "@pack Science and nature\r\n@about Stars and atoms.\r\n" +
                                       QuestionBlock("Science one?", 'A') +
                                       QuestionBlock("Science two?", 'C'));
    // Its second question is the starter bank's first.
    Put("share/packs/history.txt", "@pack History\r\n@about The past.\r\n" +
                                       QuestionBlock("History one?", 'D') +
                                       QuestionBlock("First question?", 'B'));
    Put("share/packs/notes.md", "not a pack");
  }
  // Reads the first line of each question in file order and checks the numbering on the way.
  // EXPECT is used because the ASSERT macros return without a value, which does not compile in a
  // function that returns one.
  std::vector<std::string> Bank() {
    QuestionFile bank;
    EXPECT_EQ(OpenQuestionFile(bank, dir_ + "/door/QUESTION.DAT"), 0);
    int32_t count = 0;
    EXPECT_EQ(QuestionRecordCount(bank, count), 0);
    std::vector<std::string> lines;
    // The count includes the placeholder at 0, so a count of 3 reads records 1 and 2.
    for (int32_t n = 1; n < count; ++n) {
      QuestionRec q;
      EXPECT_EQ(ReadQuestion(bank, n, q), 0);
      EXPECT_EQ(q.RecordNo, n);
      lines.push_back(q.QuestionLine1);
    }
    CloseQuestionFile(bank);
    return lines;
  }
};

// "all" takes the packs by name, history before science. A list keeps its own order, ignores case
// and takes a repeated name once, so "Science,history,science" gives 2 + 2 + 1 = 5 questions.
TEST_F(DoorDirectoryPacksTest, ChosenPacksFollowTheStarterBank) {
  const struct {
    const char* packs;
    std::vector<std::string> expectBank;
    std::vector<int> expectAdded;
  } cases[] = {
      {"", {"First question?", "Second question?"}, {}},
      {"all",
       {"First question?", "Second question?", "History one?", "Science one?", "Science two?"},
       {1, 2}},
      {"Science,history,science",
       {"First question?", "Second question?", "Science one?", "Science two?", "History one?"},
       {2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packs);
    request.packs = c.packs;
    // From the second row on, the door made by the row before is already there and would be
    // refused.
    request.force = true;
    DoorDirectoryResult result = MakeDoorDirectory(request);
    ASSERT_TRUE(result.made) << result.message;
    EXPECT_EQ(Bank(), c.expectBank);
    EXPECT_EQ(result.questions, static_cast<int>(c.expectBank.size()));
    std::vector<int> added;
    // Here pack.questions is the number added to the bank: 1 for history, although its file holds
    // 2.
    for (const QuestionPack& pack : result.packs) added.push_back(pack.questions);
    EXPECT_EQ(added, c.expectAdded);
  }
}

// science is installed and named first, so all the names have to be checked before the bank is
// written.
TEST_F(DoorDirectoryPacksTest, UnknownPackMakesNothing) {
  request.packs = "science,sport";
  DoorDirectoryResult result = MakeDoorDirectory(request);
  EXPECT_FALSE(result.made);
  EXPECT_EQ(result.message, "there is no question pack 'sport' (installed: history, science) in " + dir_ +
                                "/share/packs; nothing was changed");
  EXPECT_FALSE(fs::exists("door/QUESTION.DAT"));
}

TEST_F(DoorDirectoryPacksTest, InstalledPacksAreListedWithTheirCounts) {
  std::vector<QuestionPack> packs = ListQuestionPacks(dir_ + "/share");
  ASSERT_EQ(packs.size(), 2u);
  EXPECT_EQ(packs[0].name, "history");
  EXPECT_EQ(packs[0].title, "History");
  EXPECT_EQ(packs[0].about, "The past.");
  // A listing counts what the pack's file holds, including the question that the bank would leave
  // out as a duplicate.
  EXPECT_EQ(packs[0].questions, 2);
  EXPECT_EQ(packs[1].name, "science");
  EXPECT_EQ(PackFileNamed(dir_ + "/share", "SCIENCE"), dir_ + "/share/packs/science.txt");
  EXPECT_EQ(PackFileNamed(dir_ + "/share", "../share/packs/science"), "");
  EXPECT_TRUE(ListQuestionPacks(dir_ + "/nowhere").empty());
}

}  // namespace
