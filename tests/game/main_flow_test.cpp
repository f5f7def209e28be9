// Whole door sessions, from the command line to the exit code, on the local
// console under the simulated clock (Friday 15 March 2024, 10:00:30).
#include "game/main_flow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "common/league_bulletins.h"
#include "common/league_config.h"
#include "common/league_keys.h"
#include "common/league_packet.h"
#include "common/record_file.h"
#include "common/records.h"
#include "common/sysop_log.h"
#include "door/display_file.h"
#include "door/door_exit.h"
#include "game/intro_cartoon.h"
#include "game/maker_texts.h"
#include "game/rankings_table.h"
#include "platform/terminal/terminal.h"
#include "screenkit/text_helpers.h"
#include "tests/game/game_fixture.h"
#include "tests/support/door_fixture.h"
#include "tests/support/tcp_pair.h"

namespace {

using namespace std::string_literals;

// Runs whole calls through RunFrothwit and checks what they leave behind: the exit code, the
// console text, screen snapshots, the player file, the log and the lock. A test writes its files,
// queues pairs of awaited prompt and keys with At, calls Run and then compares; the queue has to
// be complete before Run, which returns when the call is over. Expected transcripts are put
// together from helper functions for the parts of a call, and StepsDone tells how many queued
// prompts were really reached. This base configuration has the monthly reset switched off in line
// seven.
constexpr const char* kConfig = "Test BBS\r\nTest Sysop\r\nBULL.ASC\r\nBULL.ANS\r\nN\r\n0\r\nN\r\n0\r\n";
constexpr const char* kToday = "03/15/2024";

// A player record as its 65 bytes on disk, built field by field.
std::string PlayerBytes(int16_t recordNo, const std::string& name, uint8_t beers, int32_t lastQuestion,
                        int32_t score, int32_t totalBeers, uint8_t inARow, const std::string& lastDate,
                        bool recycled, uint8_t reveals) {
  // Offsets: 0 record number, 2 name length, 3 to 37 name, 38 beers today, 39 last question, 43
  // score, 47 total beers, 51 right in a row, 52 date length, 53 to 62 date, 63 recycled, 64
  // reveals. Numbers go low byte first, and unused bytes of the name stay zero. Building the
  // record here without EncodePlayer keeps a change in the encoder from slipping through. A name
  // over 35 characters would run into the beer count.
  std::string bytes(65, '\0');
  auto put16 = [&](size_t at, int32_t v) {
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put16(0, recordNo);
  bytes[2] = static_cast<char>(name.size());
  bytes.replace(3, name.size(), name);
  bytes[38] = static_cast<char>(beers);
  put32(39, lastQuestion);
  put32(43, score);
  put32(47, totalBeers);
  bytes[51] = static_cast<char>(inARow);
  bytes[52] = static_cast<char>(lastDate.size());
  bytes.replace(53, lastDate.size(), lastDate);
  bytes[63] = recycled ? 1 : 0;
  bytes[64] = static_cast<char>(reveals);
  return bytes;
}

// The player file starts with a record that belongs to no player, so a file without players is
// these 65 bytes and the first player is record 1.
const std::string kRecordZero(65, '\0');

// Keeps one game state in use for the whole test. Tests that loop over several cases call Run
// again and again on this one object.
class SessionTest : public DoorFixture {
  FreshGameState game_;

 protected:
  void SetUp() override {
    DoorFixture::SetUp();
    WriteFile("FROTHWIT.CFG", kConfig);
    MakeQuestionBank();
    WriteFile("INSTRUCT.FW", "line one\r\nline two\r\n");
  }

  // One question, with answer 2 (B, Mercury) right. It lands after the empty record 0 and so is
  // question 1, which the tests expect in LastQuestion.
  static void MakeQuestionBank() {
    QuestionFile bank;
    ASSERT_EQ(CreateQuestionFile(bank, EmptyQuestion()), 0);
    QuestionRec question;
    question.QuestionLine1 = "Which planet is nearest the Sun?";
    question.Answers[0] = "Venus";
    question.Answers[1] = "Mercury";
    question.Answers[2] = "Mars";
    question.Answers[3] = "Earth";
    question.CorrectAnswer = 2;
    ASSERT_EQ(AppendQuestion(bank, question), 0);
    CloseQuestionFile(bank);
  }

  // Takes the arguments by value because RunFrothwit gets pointers into these strings. The program
  // name goes in before the pointers are collected; an insertion afterwards could move the strings
  // and leave the pointers dangling.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "frothwit");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return RunFrothwit(static_cast<int>(argv.size()), argv.data());
  }

  // The local login of "tester one" in plain or ANSI mode, and the key
  // after the intro screen.
  void LogIn(bool ansi) {
    // The name is typed in small letters and stored as "Tester One"; player files made by the
    // tests have to use that form to be found. Enter alone takes the ANSI default, Y.
    At("What is your name: ", "tester one\r");
    At("(Y/n) ", ansi ? "\r" : "n\r");
    At("Press Any Key to Continue: ", " ");
  }

  static std::string StartOfLocalSession(const char* answer) {
    return "\033[0;37m\033[40m\033[2J\r\n"
           " \026 Frothwit Door Ver 1.10 loaded.\r\n"
           " \026 Reading configuration file.\r\n"
           " \026 Operating in local mode.\r\n"
           " \026 Ctrl-C leaves the game at any prompt; the player is saved.\r\n"
           "What is your name: tester one\r\n"
           "Do you wish ANSI graphics? (Y/n) " +
           std::string(answer) +
           "\r\n"
           " \026 Opening support files.\r\n";
  }

  static std::string PlainIntro() {
    std::string text = "\r\n\r\n";
    for (const std::string& line : IntroCartoonPlainLines()) text += line + "\r\n";
    // 27 is the length of the key prompt with its trailing blank, all of which is taken back once
    // a key is pressed.
    return text + "\r\nPress Any Key to Continue: " + Erase(27);
  }

  // `stop` has to bring the closing bracket along, since the text before it ends in "[S": "]top."
  // gives "Lemme [S]top.", and a passed-out player gets a longer, slurred ending there.
  static std::string PlainMenu(int score, int beers, int total, const std::string& word,
                               const std::string& stop) {
    return "Your Score          : " + std::to_string(score) +
           "\r\nBeers Consumed Today: " + std::to_string(beers) +
           "\r\nTotal Beers Consumed: " + std::to_string(total) + "\r\nYou are " + word +
           "\r\n\r\nFrothwit Menu:\r\n\r\n"
           "Gimmie another [Q]uestion\r\n"
           "See the player rankings [L]ist.\r\n"
           "Read Last [M]onth's player rankings\r\n"
           "Read the [I]nstructions.\r\n"
           "Lemme [S" +
           stop + "\r\nYour Choice (Q, L, I, S) [Q]: ";
  }

  // The plain bulletin as the end of the session shows it (each line ended
  // by LF CR), with its key prompt; `players` in file order.
  static std::string PlainRankings(const std::vector<PlayerRec>& players = {}) {
    // The expected table is made with the door's own ranking and bulletin functions. A comparison
    // therefore shows that the right players reach the bulletin and that it appears at the right
    // moment; it does not prove the table's layout.
    RankingTable table;
    StartRanking(table);
    for (const PlayerRec& p : players) OfferToRanking(table, p.Name, p.Score, p.TotalBeers);
    // The file ends its lines with CR LF, the screen with LF CR, so the loop cuts at each CR LF
    // and puts the other pair in its place. Text after the last CR LF would be left out.
    std::string file = AsciiBulletinText(table, "Frothwit Door Ver 1.10"), shown;
    for (size_t start = 0, end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2)
      shown += file.substr(start, end - start) + "\n\r";
    return shown + "Press Any Key to Continue: " + Erase(27);
  }

  static PlayerRec Ranked(const std::string& name, int32_t score, int32_t totalBeers) {
    PlayerRec p;
    p.Name = name;
    p.Score = score;
    p.TotalBeers = totalBeers;
    return p;
  }

  static std::string PlainEnd() {
    std::string text = "\r\n\r\n";
    for (const std::string& line : MakerBannerPlainLines()) text += std::string(10, ' ') + line + "\r\n";
    std::string back = "Now returning you to Test BBS...";
    text += "\r\n\r\n" + std::string(CenterPad(static_cast<int>(back.size())), ' ') + back + "\r\n\r\n";
    return text + "Press Any Key to Continue: " + Erase(27);
  }

  static PlayerRec Player(int n) {
    PlayerFile file;
    PlayerRec player;
    EXPECT_EQ(OpenPlayerFile(file), 0);
    EXPECT_EQ(ReadPlayer(file, n, player), 0);
    ClosePlayerFile(file);
    return player;
  }
};

// Enter at the (y/N) question means no. The call still ends with the bulletin and the goodbye, but
// nothing is added to the player file; the day's date is written all the same.
TEST_F(SessionTest, NewPlayerWhoDeclinesIsNotWritten) {
  LogIn(false);
  At("(y/N): ", "\r");
  At("Press Any Key to Continue: ", " ");
  At("Press Any Key to Continue: ", " ");
  EXPECT_EQ(Run({"/L"}), 0);
  // All six queued prompts came: three of the login, the question, and one key each for bulletin
  // and goodbye.
  EXPECT_EQ(StepsDone(), 6u);
  std::string expected = StartOfLocalSession("n") + PlainIntro() +
                         "\r\nThis game contains some material of an adult nature.\r\n"
                         "Are you sure that you wish to play? (y/N): \260\b\r\n" +
                         PlainRankings() + PlainEnd();
  EXPECT_EQ(Printable(console), Printable(expected));
  EXPECT_EQ(ReadFile("PLAYERS.DAT"), kRecordZero);
  EXPECT_EQ(ReadFile("GAMEINFO.FW"), "03/15/2024\r\n");
  EXPECT_FALSE(FileExists("LOCK.FW"));
}

// A yes shows the instructions before the first menu. The player is saved even without a question
// played, with zeros and today's date, while the bulletin still matches that of an empty table.
TEST_F(SessionTest, NewPlayerWhoStopsAtOnceIsWrittenWithTodaysDate) {
  LogIn(false);
  At("(y/N): ", "Y\r");
  At("[Q]: ", "s\r");
  At("Press Any Key to Continue: ", " ");
  At("Press Any Key to Continue: ", " ");
  EXPECT_EQ(Run({"/L"}), 0);
  EXPECT_EQ(StepsDone(), 7u);
  std::string expected = StartOfLocalSession("n") + PlainIntro() +
                         "\r\nThis game contains some material of an adult nature.\r\n"
                         "Are you sure that you wish to play? (y/N): \260\bY\r\n"
                         "line one\n\rline two\n\r" +
                         PlainMenu(0, 0, 0, "completely sober.", "]top.") + "\260\bs\r\n" + PlainRankings() +
                         PlainEnd();
  EXPECT_EQ(Printable(console), Printable(expected));
  EXPECT_EQ(ReadFile("PLAYERS.DAT"),
            kRecordZero + PlayerBytes(1, "Tester One", 0, 0, 0, 0, 0, kToday, false, 0));
}

// A new date clears what belongs to a day or a run: beers 5, right in a row 3 and reveals 2 become
// 0. Last question 4, score 7, total 9 and the recycled mark stay.
TEST_F(SessionTest, KnownPlayerOnANewDayStartsTheDayAfresh) {
  {
    // The block closes the file before the session opens it. Someone Else goes in first and takes
    // record 1, so the caller has to be found at record 2.
    PlayerFile file;
    ASSERT_EQ(CreatePlayerFile(file, DoorEmptyPlayer()), 0);
    PlayerRec other;
    other.Name = "Someone Else";
    other.Score = 50;
    ASSERT_EQ(AppendPlayer(file, other), 0);
    PlayerRec player;
    player.Name = "Tester One";
    player.BeersToday = 5;
    player.LastQuestion = 4;
    player.Score = 7;
    player.TotalBeers = 9;
    player.RightInARow = 3;
    player.LastDate = "03/14/2024";
    player.Recycled = true;
    player.RevealsToday = 2;
    ASSERT_EQ(AppendPlayer(file, player), 0);
    ClosePlayerFile(file);
  }
  std::string before = ReadFile("PLAYERS.DAT");
  LogIn(false);
  // The menu field holds one character: the escape fills it, the S finds no room, and Enter sends
  // the escape, which brings the menu back. In the literal the hex escape ends before S, as S is
  // no hex digit.
  At("[Q]: ", "\x1bS\r");  // an escape is a character too: "\x1b" is no choice
  At("[Q]: ", "S\r");
  At("Press Any Key to Continue: ", " ");
  At("Press Any Key to Continue: ", " ");
  EXPECT_EQ(Run({"/L"}), 0);
  EXPECT_TRUE(
      InOrder({PlainIntro(), PlainMenu(7, 0, 9, "completely sober.", "]top.") + "\260\b\x1b\r\n" +
                                 PlainMenu(7, 0, 9, "completely sober.", "]top.") + "\260\bS\r\n" +
                                 PlainRankings({Ranked("Someone Else", 50, 0), Ranked("Tester One", 7, 9)}) +
                                 PlainEnd()}));
  std::string after = ReadFile("PLAYERS.DAT");
  ASSERT_EQ(after.size(), 3u * 65);
  EXPECT_EQ(after.substr(0, 130), before.substr(0, 130));
  EXPECT_EQ(after.substr(130), PlayerBytes(2, "Tester One", 0, 4, 7, 9, 0, kToday, true, 0));
}

// Thirteen beers under today's date: the menu is printed but takes no choice, and the pass-out
// text follows at once. Two key prompts belong to passing out, one to the bulletin and one to the
// goodbye; with the three login steps that makes seven.
TEST_F(SessionTest, PassedOutPlayerOnTheSameDayPassesOutAgainUnasked) {
  {
    PlayerFile file;
    ASSERT_EQ(CreatePlayerFile(file, DoorEmptyPlayer()), 0);
    PlayerRec player;
    player.Name = "Tester One";
    player.BeersToday = 13;
    player.Score = 2;
    player.TotalBeers = 13;
    player.LastDate = kToday;
    ASSERT_EQ(AppendPlayer(file, player), 0);
    ClosePlayerFile(file);
  }
  LogIn(false);
  // The last words of the text are part of the awaited prompt, in the door's own spelling, because
  // the key prompt alone is the same four times over.
  At("tommorow!\r\n\r\nPress Any Key to Continue: ", " ");
  At("Press Any Key to Continue: ", " ");
  At("Press Any Key to Continue: ", " ");
  At("Press Any Key to Continue: ", " ");
  EXPECT_EQ(Run({"/L"}), 0);
  EXPECT_EQ(StepsDone(), 7u);
  std::string passOut =
      "\r\n\r\n\r\n"
      "Everything fades to grey as your mind loses grip on reality.  The room\r\n"
      "doesn't spin, but you do as you fall to the floor.\r\n"
      "\r\n"
      "You see, when a body consumes too much alcohol in a short period of\r\n"
      "time, it natually shuts down.  This is referred to as \"Passing out\",\r\n"
      "and this is what you have done!\r\n"
      "\r\n"
      "Sober up and come back tommorow!\r\n"
      "\r\n"
      "Press Any Key to Continue: " +
      Erase(27) + "Press Any Key to Continue: " + Erase(27);
  std::string expected =
      StartOfLocalSession("n") + PlainIntro() +
      PlainMenu(2, 13, 13, "passing out!!!", "]top... uh, what was I, us, was I, er, saying?") + passOut +
      PlainRankings({Ranked("Tester One", 2, 13)}) + PlainEnd();
  EXPECT_EQ(Printable(console), Printable(expected));
  EXPECT_EQ(ReadFile("PLAYERS.DAT"),
            kRecordZero + PlayerBytes(1, "Tester One", 13, 0, 2, 13, 0, kToday, false, 0));
}

// With yesterday's date the same 13 beers go back to 0 before the menu, so the caller may choose
// again; the total of 13 stays.
TEST_F(SessionTest, PassedOutPlayerPlaysAgainTheNextDay) {
  {
    PlayerFile file;
    ASSERT_EQ(CreatePlayerFile(file, DoorEmptyPlayer()), 0);
    PlayerRec player;
    player.Name = "Tester One";
    player.BeersToday = 13;
    player.Score = 2;
    player.TotalBeers = 13;
    player.LastDate = "03/14/2024";
    ASSERT_EQ(AppendPlayer(file, player), 0);
    ClosePlayerFile(file);
  }
  LogIn(false);
  At("[Q]: ", "s\r");
  At("Press Any Key to Continue: ", " ");
  EXPECT_EQ(Run({"/L"}), 0);
  EXPECT_TRUE(InOrder({PlainMenu(2, 0, 13, "completely sober.", "]top.") + "\260\bs\r\n"}));
  EXPECT_EQ(Player(1).BeersToday, 0);
  EXPECT_EQ(Player(1).LastDate, kToday);
}

// The login turns "tester one" into "Tester One", and the stored "Tester ONE" differs from it in
// case alone. The adult question, asked of new players, shows that no match was found.
TEST_F(SessionTest, NamesMatchOnlyWithTheSameLetterCase) {
  {
    PlayerFile file;
    ASSERT_EQ(CreatePlayerFile(file, DoorEmptyPlayer()), 0);
    PlayerRec player;
    player.Name = "Tester ONE";
    ASSERT_EQ(AppendPlayer(file, player), 0);
    ClosePlayerFile(file);
  }
  LogIn(false);
  At("(y/N): ", "n\r");
  At("Press Any Key to Continue: ", " ");
  EXPECT_EQ(Run({"/L"}), 0);
  EXPECT_EQ(StepsDone(), 5u);
}

// The echoed letters and the menus are searched for as one unbroken string, so an extra line or
// key prompt after x or m would break the match. Either case of a letter is taken, as i and S
// show.
TEST_F(SessionTest, MenuChoices) {
  LogIn(false);
  At("(y/N): ", "y\r");
  At("[Q]: ", "x\r");  // no choice: the menu again
  At("[Q]: ", "m\r");  // no OLDSCORE files: nothing shown, no key asked
  At("[Q]: ", "i\r");  // the instructions, pausable
  At("[Q]: ", "S\r");
  At("Press Any Key to Continue: ", " ");
  EXPECT_EQ(Run({"/L"}), 0);
  std::string menu = PlainMenu(0, 0, 0, "completely sober.", "]top.");
  EXPECT_TRUE(InOrder({menu + "\260\bx\r\n" + menu + "\260\bm\r\n" + menu +
                       "\260\bi\r\nline one\n\rline two\n\r" + menu + "\260\bS\r\n"}));
}

// The door directory as a board of a league: LEAGUE.CFG, its key, and the
// league bulletins holding `table`.
void JoinLeague(const common::LeagueTable& table) {
  // Board 21:1/101 of a league whose hub is 21:1/100. A failed ASSERT leaves only this function:
  // the test is marked as failed, but the code that called it runs on.
  common::LeagueConfig config;
  config.name = "Moon BBS";
  ASSERT_TRUE(common::ParseFtnAddress("21:1/101", config.address));
  ASSERT_TRUE(common::ParseFtnAddress("21:1/100", config.hubAddress));
  config.outbound = std::filesystem::absolute("outbound").string();
  config.inbound = std::filesystem::absolute("inbound").string();
  ASSERT_EQ(common::WriteLeagueConfig(".", config), 0);
  common::LeagueKeyPair keys;
  ASSERT_EQ(common::MakeLeagueKeyFile(common::kLeagueKeyFileName, keys), 0);
  std::string problem;
  ASSERT_TRUE(common::WriteLeagueBulletins(".", table, config.address, false, problem)) << problem;
}

std::string PlainLeagueMenu(const std::string& word, const std::string& stop) {
  return "You are " + word +
         "\r\n\r\nFrothwit Menu:\r\n\r\n"
         "Gimmie another [Q]uestion\r\n"
         "See the player rankings [L]ist.\r\n"
         "Read Last [M]onth's player rankings\r\n"
         "See the [G]lobal league rankings\r\n"
         "Read the [I]nstructions.\r\n"
         "Lemme [S" +
         stop + "\r\nYour Choice (Q, L, I, S) [Q]: ";
}

TEST_F(SessionTest, WithALeagueTheMenuShowsTheLeagueAndTheCallSendsTheStandings) {
  common::LeagueTable table;
  table.league = "The Trivia League";
  table.month = "2024-03";
  ASSERT_TRUE(common::ParseFtnAddress("21:1/102", table.from));
  common::TableBoard cave{table.from, "Cave BBS", 50, 1};
  table.boards = {cave};
  // A name another board let through with escapes in it.
  table.players = {{{"\033[2J\033[5mMallory\007", 50, 0}, table.from}};
  JoinLeague(table);
  LogIn(false);
  At("(y/N): ", "y\r");
  At("[Q]: ", "g\r");
  At("Press Any Key to Continue: ", " ");
  At("[Q]: ", "s\r");
  At("Press Any Key to Continue: ", " ");
  At("Press Any Key to Continue: ", " ");
  EXPECT_EQ(Run({"/L"}), 0);
  // Only the control characters go: the name is shown as "[2J[5mMallory", with brackets and
  // letters left as plain text and padded to its 26 columns.
  EXPECT_TRUE(InOrder(
      {PlainLeagueMenu("completely sober.", "]top.") + "\260\bg\r\n", "Global League Rankings for March 2024",
       "  1 " + PadRight("[2J[5mMallory", 26) + PadRight("Cave BBS", 22) + "       50       0    100%",
       PlainLeagueMenu("completely sober.", "]top.") + "\260\bs\r\n"}));
  // The clear-screen code alone is a regular part of the transcript, since the session starts with
  // one, so the search is for the two codes side by side as they stand in the name.
  EXPECT_EQ(console.find("\033[2J\033[5m"), std::string::npos);
  EXPECT_EQ(console.find('\007'), std::string::npos);
  // After the save the standings wait in the outbound for the hub.
  std::string list = ReadFile("outbound/00010064.flo");
  // The file name is the hub's net and node in hex: 1 is 0001 and 100 is 0064. Its line starts
  // with a caret, the mark for a file to be deleted once sent, and then gives the packet's path.
  ASSERT_EQ(list.substr(0, 1), "^") << list;
  std::string packet = ReadFile(list.substr(1, list.size() - 2));
  EXPECT_EQ(packet.substr(0, 30), "FWLEAGUE 1 standings 21:1/101 ");
  EXPECT_NE(packet.find("\"month\":\"2024-03\""), std::string::npos) << packet;
}

// The league adds one line, [G] on row 20, which moves [S] to row 22 and the prompt to row 23;
// without a league they are on 21 and 22. The empty table makes the bulletin say that nothing has
// arrived yet. The awaited menu prompt contains the colour codes around the Q.
TEST_F(SessionTest, WithALeagueTheAnsiMenuHasItsLineAndGShowsTheAnsiBulletin) {
  JoinLeague(common::LeagueTable{});
  LogIn(true);
  At("(y/N): ", "y\r");
  At("[\033[1;33mQ\033[0;34m]: ", "G\r");
  At("Press Any Key to Continue: ", " ");
  At("[\033[1;33mQ\033[0;34m]: ", "s\r");
  At("Press Any Key to Continue: ", " ");
  At("Press Any Key to Continue: ", " ");
  EXPECT_EQ(Run({"/L"}), 0);
  const platform::ScreenState& menu = snapshots[4];
  EXPECT_EQ(Row(menu, 19).substr(0, 35), "Read Last [M]onth's player rankings");
  EXPECT_EQ(Row(menu, 20).substr(0, 32), "See the [G]lobal league rankings");
  EXPECT_EQ(Attr(menu, 1, 20), 0x02);
  EXPECT_EQ(Attr(menu, 10, 20), 0x0F);
  EXPECT_EQ(Row(menu, 22).substr(0, 13), "Lemme [S]top.");
  EXPECT_EQ(Row(menu, 23).substr(0, 31), "Your Choice (Q, L, I, S) [Q]: \260");
  // G: the ANSI bulletin on a cleared screen.
  const platform::ScreenState& league = snapshots[5];
  EXPECT_NE(Row(league, 3).find("Global League Rankings"), std::string::npos);
  EXPECT_NE(Row(league, 5).find("The league table has not arrived yet."), std::string::npos);
  EXPECT_EQ(Attr(league, 1, 2), 0x1F);
}

TEST_F(SessionTest, WithoutALeagueGIsNoChoice) {
  // A LEAGUE.CFG that does not parse is no league: the sysop hears why.
  WriteFile("LEAGUE.CFG", "role = board\nname = Moon BBS\naddress = 21/101\n");
  LogIn(false);
  At("(y/N): ", "y\r");
  At("[Q]: ", "g\r");
  At("[Q]: ", "s\r");
  At("Press Any Key to Continue: ", " ");
  At("Press Any Key to Continue: ", " ");
  EXPECT_EQ(Run({"/L"}), 0);
  std::string menu = PlainMenu(0, 0, 0, "completely sober.", "]top.");
  EXPECT_TRUE(InOrder({menu + "\260\bg\r\n" + menu + "\260\bs\r\n"}));
  EXPECT_EQ(console.find("league"), std::string::npos);
  EXPECT_NE(
      ReadFile("FROTHWIT.LOG")
          .find("the league is left out of this call: " + std::filesystem::absolute("LEAGUE.CFG").string() +
                " line 3: not an address (zone:net/node or zone:net/node.point): 21/101"),
      std::string::npos)
      << ReadFile("FROTHWIT.LOG");
}

// Enter at the menu takes the default in the brackets, Q. B is right, so the score goes to 1 and
// the beers stay at 0; the caller is sober, which keeps the answer prompt legible for an exact
// match.
TEST_F(SessionTest, EmptyChoiceAsksAQuestion) {
  LogIn(false);
  At("(y/N): ", "y\r");
  At("[Q]: ", "\r");
  At("Your Answer (A-D): ", "b\r");
  At(" to reveal correct answer: ", "\r");
  At("[Q]: ", "s\r");
  At("Press Any Key to Continue: ", " ");
  At("Press Any Key to Continue: ", " ");
  EXPECT_EQ(Run({"/L"}), 0);
  EXPECT_EQ(StepsDone(), 10u);
  EXPECT_TRUE(InOrder(
      {"Which planet is nearest the Sun?", "B: Mercury", PlainMenu(1, 0, 0, "completely sober.", "]top.")}));
  EXPECT_EQ(Player(1).Score, 1);
  EXPECT_EQ(Player(1).LastQuestion, 1);
}

TEST_F(SessionTest, AnsiSessionScreens) {
  LogIn(true);
  At("(y/N): ", "y\r");
  At("[\033[1;33mQ\033[0;34m]: ", "s\r");
  At("Press Any Key to Continue: ", " ");
  At("Press Any Key to Continue: ", " ");
  EXPECT_EQ(Run({"/L"}), 0);
  // One snapshot for each answered prompt: 0 to 2 login, 3 adult question, 4 menu, 5 bulletin, 6
  // goodbye. An assertion, since the indexes below rely on it.
  ASSERT_EQ(snapshots.size(), 7u);
  // At the adult-content question: the title line on row 1, the bar on 25.
  const platform::ScreenState& question = snapshots[3];
  std::string title = " Frothwit Door Ver 1.10   " + std::string(MakerNoticeLine());
  // The title line has the label but no minutes, which come with the first minute tick; the status
  // bar on row 25 already shows 60.
  EXPECT_EQ(Row(question, 1), PadRight(PadRight(title, 60) + "Timeleft:", 80));
  EXPECT_EQ(Attr(question, 1, 1), 0x1F);
  EXPECT_EQ(Attr(question, 80, 1), 0x1F);
  EXPECT_EQ(Row(question, 2).substr(0, 52), "This game contains some material of an adult nature.");
  EXPECT_EQ(Attr(question, 1, 2), 0x09);
  EXPECT_EQ(Row(question, 3).substr(0, 44), "Are you sure that you wish to play? (y/N): \260");
  EXPECT_EQ(Attr(question, 44, 3), 0x1F);
  EXPECT_EQ(Row(question, 25),
            PadRight(PadRight(" Tester One", 35) + "ALT-F1 for HELP                Timeleft: 60 ", 80));
  EXPECT_EQ(Attr(question, 1, 25), 0x70);
  // At the menu prompt: the play screen with the scores filled in.
  const platform::ScreenState& menu = snapshots[4];
  EXPECT_EQ(Row(menu, 3).substr(15, 48), "Frothwit is presented to you by Ostrand Software");
  EXPECT_EQ(Row(menu, 5).substr(0, 10), "Question ]");
  EXPECT_EQ(Attr(menu, 10, 5), 0x0C);
  EXPECT_EQ(Row(menu, 15),
            PadRight("Your Score:     0   Number of Beers Today:  0   Total Beers:     0", 80));
  EXPECT_EQ(Attr(menu, 1, 15), 0x0C);
  EXPECT_EQ(Attr(menu, 17, 15), 0x07);  // the score itself, light grey
  EXPECT_EQ(Row(menu, 16).substr(0, 25), "You are completely sober.");
  EXPECT_EQ(Row(menu, 17).substr(0, 25), "Gimmie another [Q]uestion");
  EXPECT_EQ(Attr(menu, 1, 17), 0x02);
  EXPECT_EQ(Attr(menu, 17, 17), 0x0F);
  EXPECT_EQ(Row(menu, 21).substr(0, 13), "Lemme [S]top.");
  EXPECT_EQ(Row(menu, 22).substr(0, 31), "Your Choice (Q, L, I, S) [Q]: \260");
  EXPECT_EQ(Attr(menu, 27, 22), 0x0E);
  EXPECT_EQ(Row(menu, 24), std::string(80, ' '));
  EXPECT_EQ(Attr(menu, 1, 25), 0x70);
  // At the goodbye: the banner on a cleared screen, the prompt at row 19.
  const platform::ScreenState& bye = snapshots[6];
  EXPECT_EQ(Row(bye, 1).substr(10, 2), "\311\315");
  EXPECT_EQ(bye.cursorRow + 1, 19);
  EXPECT_EQ(Row(bye, 19).substr(25, 27), "Press Any Key to Continue: ");
  EXPECT_NE(Row(bye, 9).find("Now returning you to Test BBS..."), std::string::npos);
  EXPECT_EQ(Attr(bye, 1, 25), 0x70);
  EXPECT_EQ(console.substr(console.size() - 4), "\033[0m");
}

TEST_F(SessionTest, SysopThrowsTheCallerOutAndThePlayerIsSaved) {
  LogIn(false);
  At("(y/N): ", "y\r");
  // An extended key is a zero byte followed by its scan code, here 0x14. The s suffix is needed
  // because a plain C string would end at the zero.
  At("[Q]: ", "\0\x14"s);  // ALT-T
  EXPECT_EQ(Run({"/L"}), 0);
  EXPECT_EQ(StepsDone(), 5u);
  EXPECT_EQ(ReadFile("PLAYERS.DAT"),
            kRecordZero + PlayerBytes(1, "Tester One", 0, 0, 0, 0, 0, kToday, false, 0));
  // The end steps ran without waiting for keys.
  EXPECT_TRUE(InOrder({"\260\b\x14\r\n", "Now returning you to Test BBS...\r\n\r\n"}));
  EXPECT_EQ(ReadFile("GAMEINFO.FW"), "03/15/2024\r\n");
}

// A call that runs out of time, or whose caller stops typing, ends with the
// time-out code through the end steps, and the sysop's log says which.
TEST_F(SessionTest, TimeOutsEndWithTheirExitCodeAndALogLine) {
  // The log is read from FROTHWIT.LOG in the test directory; a setting from the environment must
  // not have a say in where it goes.
  unsetenv("FROTHWIT_LOG");
  // With 2 minutes the limit comes before five minutes of silence; with 45 the silence comes
  // first. The clock is simulated, so the test need not last that long.
  struct Case {
    const char* label;
    int minutesOnTheBbs;  // DOOR.SYS line 19 (a local COM0: call)
    const char* wanted;
  } cases[] = {
      {"time limit", 2, "frothwit: time limit reached: Anne was put out of the door"},
      {"inactivity", 45, "frothwit: inactivity: Anne typed nothing for five minutes and was put out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NewScene();
    std::filesystem::remove("FROTHWIT.LOG");
    std::filesystem::remove("PLAYERS.DAT");
    WriteFile("DOOR.SYS", "COM0:\n2400\n\n\n2400\n\n\n\n\nANNE\n\n\n\n\n\n\n\n\n" +
                              std::to_string(c.minutesOnTheBbs) + "\nNG\n23\n");
    At("Press Any Key to Continue: ", " ");
    At("(y/N): ", "y\r");  // then nothing more is typed
    EXPECT_EQ(Run({"DOOR.SYS"}), kExitTimeOut);
    EXPECT_EQ(Player(1).Name, "Anne");
    std::string log = ReadFile("FROTHWIT.LOG");
    ASSERT_GT(log.size(), 20u);
    EXPECT_EQ(log.substr(20), std::string(c.wanted) + "\n");
  }
  common::ResetSysopLog();
}

TEST_F(SessionTest, TerminationSignalEndsTheSessionThroughItsEndSteps) {
  // The call runs in a child process, so the handlers and the signal do not touch the test runner.
  // Steps and exit code live in the child's memory, which is why it checks them itself and reports
  // 0 or 3; the parent then reads the files the child has written.
  EXPECT_EXIT(
      {
        platform::InstallTerminationHandlers();
        LogIn(false);
        At("(y/N): ", "y\r");
        At("[Q]: ", "", [] { std::raise(SIGTERM); });
        std::exit(Run({"/L"}) == kExitSignal && StepsDone() == 5 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile("PLAYERS.DAT"),
            kRecordZero + PlayerBytes(1, "Tester One", 0, 0, 0, 0, 0, kToday, false, 0));
  EXPECT_EQ(ReadFile("GAMEINFO.FW"), "03/15/2024\r\n");
}

TEST_F(SessionTest, DropFileSessionInAnsi) {
  WriteFile(
      "DOOR.SYS",
      "COM0:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nJOHN Q PUBLIC\r\nTown\r\n1\r\n2\r\npw\r\n"
      "100\r\n5\r\n02/01/24\r\n3600\r\n45\r\nGR\r\n24\r\n");
  At("Press Any Key to Continue: ", " ");
  At("(y/N): ", "y\r");
  At("]: ", "s\r");
  At("Press Any Key to Continue: ", " ");
  EXPECT_EQ(Run({"DOOR.SYS", "3"}), 0);
  EXPECT_EQ(StepsDone(), 4u);
  EXPECT_EQ(console.rfind("\033[0;37m\033[40m\033[2J\r\n"
                          " \026 Frothwit Door Ver 1.10 loaded.\r\n"
                          " \026 Reading configuration file.\r\n"
                          " \026 Operating as node #3.\r\n"
                          " \026 Reading door drop file DOOR.SYS.\r\n"
                          " \026 Opening support files.\r\n",
                          0),
            0u);
  EXPECT_EQ(Player(1).Name, "John Q Public");
}

// An rlogin client over a real TCP connection, no drop file: the handshake
// names the player (a door server's "[TAG]name" whole), a round is played,
// and the caller's hang-up at the menu ends the call with the player saved.
int g_rloginClient = -1;

TEST_F(SessionTest, AnRloginCallerPlaysARoundAndTheHangUpIsSaved) {
  TcpPair tcp;
  ASSERT_GE(tcp.door, 0);
  // The client's opening: a zero byte, then local name, remote name and terminal/speed, each
  // closed by a zero. The s suffix keeps the zeros in the string; the player is named by the
  // second name.
  ASSERT_TRUE(tcp.Send("\0guest\0[MOON]ada\0dumb/2400\0"s));
  // The lambda that hangs up captures nothing, so it gets at the socket through this global.
  g_rloginClient = tcp.client;
  At("Press Any Key to Continue: ", " ");
  At("(y/N): ", "y\r");
  At("[Q]: ", "q\r");
  At("Your Answer (A-D): ", "b\r");
  At(" to reveal correct answer: ", "\r");
  At("[Q]: ", "", [] { shutdown(g_rloginClient, SHUT_RDWR); });
  EXPECT_EQ(Run({"/RLOGIN:" + std::to_string(tcp.door), "4"}), kExitCarrierLost);
  EXPECT_EQ(StepsDone(), 6u);
  EXPECT_TRUE(InOrder({" \026 Operating as node #4.\r\n", " \026 Initializing fossil routines for COM1:\r\n",
                       "Which planet is nearest the Sun?"}));
  // The name starts with a bracket, and the letters after it become small; the tag stays part of
  // the name.
  EXPECT_EQ(Player(1).Name, "[moon]ada");
  EXPECT_EQ(Player(1).Score, 1);
  EXPECT_EQ(Player(1).LastQuestion, 1);
  EXPECT_FALSE(FileExists("LOCK.FW"));
  // The caller saw the plain game (a dumb terminal), after the answer to its handshake.
  std::string received;
  // The loop takes what is already waiting and stops instead of blocking once nothing is left.
  char buffer[4096];
  for (ssize_t n; (n = recv(tcp.client, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
    received.append(buffer, n);
  EXPECT_EQ(received.substr(0, 1), "\0"s);
  EXPECT_NE(received.find("Which planet is nearest the Sun?"), std::string::npos);
  EXPECT_EQ(received.find('\033'), std::string::npos);
}

TEST_F(SessionTest, UsageText) {
  // Without a configuration a normal start fails with code 1, so code 0 and the bare help text
  // show that the help comes before the configuration is read; /L beside it makes no difference.
  std::filesystem::remove("FROTHWIT.CFG");
  for (const char* option : {"/H", "/?", "-h", "--help"}) {
    SCOPED_TRACE(option);
    NewScene();
    EXPECT_EQ(Run({option, "/L"}), 0);
    EXPECT_EQ(console,
              "\033[0;37m\033[40m\033[2J\r\n"
              "Frothwit Door Ver 1.10   " +
                  std::string(MakerNoticeLine()) +
                  ".\r\n"
                  "\r\n"
                  "USAGE: FROTHWIT Path_To_Door_Drop_file [Node_#] [/switches]\r\n"
                  " EXAM: FROTHWIT C:\\BBS\\DOOR.SYS 1 /NS\r\n"
                  "\r\n"
                  "WHERE: Switches = /L  Run in Local Mode\r\n"
                  "                  /F  Force Initialization of Fossil Routines\r\n"
                  "                  /NS No Snoop (Snoop defualts off)\r\n"
                  "                  /NB No Status Bar when Door Loads\r\n"
                  "                  /H  Help!    (This screen)\r\n"
                  "                  /?  Help!    (This screen)\r\n"
                  "                  /STDIO       Caller on standard input and output\r\n"
                  "                  /SOCKET:<n>  Caller's telnet socket is descriptor n\r\n"
                  "                  /RAW         Socket passes the caller's bytes on (no telnet)\r\n"
                  "                  /RLOGIN:<n>  An rlogin client on socket n (no drop file)\r\n"
                  "                  /DROP:<kind> The drop file's kind, whatever its name\r\n"
                  "                  /DROPMAP:<f> Read the drop file by the map of its lines in f\r\n"
                  "                  /UTF8        Caller's terminal takes UTF-8\r\n"
                  "                  /CP437       Caller's terminal takes CP437 (not asked)\r\n"
                  "                  /PACE        Pace any line to the drop file's speed\r\n");
    EXPECT_FALSE(FileExists("LOCK.FW"));
  }
}

TEST_F(SessionTest, MissingConfiguration) {
  std::filesystem::remove("FROTHWIT.CFG");
  int64_t before = platform::ClockMillis();
  // 2 is the error number for a file that is not found. The start ends with code 1 and has to give
  // up its lock, or the next start would run into it.
  EXPECT_EQ(Run({"/L"}), 1);
  EXPECT_EQ(console,
            "\033[0;37m\033[40m\033[2J\r\n"
            " \026 Frothwit Door Ver 1.10 loaded.\r\n"
            " \026 Reading configuration file.\r\n"
            " \026 Error #2 reading configuration file.\r\n"
            "   Check for correct name.  Must be in the Frothwit directory.\r\n");
  EXPECT_FALSE(FileExists("LOCK.FW"));
  EXPECT_EQ(platform::ClockMillis() - before, 0);  // the beep holds nothing up
}

TEST_F(SessionTest, ConfigurationWithABadNumber) {
  // "sixty" stands on line six, where a number is read; 106 is the Pascal run-time error for a
  // malformed number. The start stops before the line that names the mode.
  WriteFile("FROTHWIT.CFG", "Test BBS\r\nTest Sysop\r\nA\r\nB\r\nN\r\nsixty\r\nN\r\n0\r\n");
  EXPECT_EQ(Run({"/L"}), 1);
  EXPECT_TRUE(
      InOrder({" \026 Reading configuration file.\r\n \026 Error  #106reading configuration file!\r\n"}));
  EXPECT_EQ(console.find("Operating"), std::string::npos);
  EXPECT_FALSE(FileExists("LOCK.FW"));
}

TEST_F(SessionTest, ConfigurationSetsTheTimeAndTheLine) {
  // The 25 minutes on line six are less than the 45 of the drop file, so the session ends up with
  // 25.
  WriteFile("FROTHWIT.CFG", "Test BBS\n\n\n\n\n25\n\n0\n");  // LF line ends
  WriteFile("DOOR.SYS", "COM0:\n2400\n\n\n2400\n\n\n\n\nANNE\n\n\n\n\n\n\n\n\n45\nNG\n23\n");
  At("Press Any Key to Continue: ", " ");
  At("(y/N): ", "n\r");
  At("Press Any Key to Continue: ", " ");  // no bulletin path: "Error reading file!"
  At("Press Any Key to Continue: ", " ");
  At("Press Any Key to Continue: ", " ");
  EXPECT_EQ(Run({"DOOR.SYS"}), 0);
  EXPECT_EQ(DoorSession().TimeLeft, 25);
  // An empty fifth line keeps the line driver: it is released at the end.
  EXPECT_TRUE(DoorSession().FossilEnabled);
  std::string released = " \026 Fossil de-initialized.\r\n";
  EXPECT_EQ(console.substr(console.size() - released.size()), released);
}

TEST_F(SessionTest, StaleLockIsTakenOverAndReleased) {
  WriteFile("LOCK.FW", "left by a crashed node\r\n");
  std::filesystem::remove("FROTHWIT.CFG");
  // The missing configuration ends the start soon after the lock was taken over, so the last check
  // covers the release on a failing path.
  EXPECT_EQ(Run({"/L"}), 1);
  EXPECT_TRUE(InOrder({" \026 Lock file has been found and was not deleted by another node\r\n",
                       " \026 Reading configuration file.\r\n"}));
  EXPECT_FALSE(FileExists("LOCK.FW"));
}

TEST_F(SessionTest, MissingQuestionBank) {
  std::filesystem::remove("QUESTION.DAT");
  At("(Y/n) ", "n\r");
  Type("Tester\r");
  EXPECT_EQ(Run({"/L"}), 1);
  std::string ending =
      " \026 Opening support files.\r\n"
      "\r\n"
      "Unable to open vital game file!  (QUESTION.DAT)\r\n"
      "Inform your system operator.  Terminating Kestrova.\r\n";
  EXPECT_EQ(console.substr(console.size() - ending.size()), ending);
  // The player file is made before the bank is opened, so it is there with its record zero though
  // the start failed.
  EXPECT_EQ(ReadFile("PLAYERS.DAT"), kRecordZero);
}

// The start-up faults the sysop must hear of, before the caller types: each
// on the local console and as one line in the sysop's log, with the file
// and the system's reason. A bulletin that cannot be written does not stop
// the call; a question bank that is not there does.
TEST_F(SessionTest, StartUpFaultsAreToldOnTheConsoleAndInTheLog) {
  unsetenv("FROTHWIT_LOG");
  std::string here = std::filesystem::current_path().string();
  struct Case {
    const char* label;
    std::string config;
    bool removeBank;
    int code;
    std::string console, log;  // a piece of each
  } cases[] = {
      {"bulletin directory missing",
       "Test BBS\r\nTest Sysop\r\nnowhere/BULL.ASC\r\nBULL.ANS\r\nN\r\n0\r\nN\r\n0\r\n", false, 0,
       " \026 Cannot write the bulletin nowhere/BULL.ASC: " + here +
           "/nowhere: No such file or directory\r\n",
       "frothwit: cannot write the bulletin nowhere/BULL.ASC: " + here +
           "/nowhere: No such file or directory\n"},
      {"question bank missing", kConfig, true, 1, "Unable to open vital game file!  (QUESTION.DAT)",
       "frothwit: cannot open the question bank " + here + "/QUESTION.DAT: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NewScene();
    std::filesystem::remove("FROTHWIT.LOG");
    WriteFile("FROTHWIT.CFG", c.config);
    // The bank is not made again for a later case, so the case that removes it has to stay last.
    if (c.removeBank) std::filesystem::remove("QUESTION.DAT");
    LogIn(false);
    At("(y/N): ", "\r");  // declines: the end steps follow
    At("Press Any Key to Continue: ", " ");
    At("Press Any Key to Continue: ", " ");
    EXPECT_EQ(Run({"/L"}), c.code);
    EXPECT_NE(console.find(c.console), std::string::npos) << console;
    std::string log = ReadFile("FROTHWIT.LOG");
    ASSERT_GT(log.size(), 20u);
    EXPECT_EQ(log.substr(20, c.log.size()), c.log) << log;
  }
  common::ResetSysopLog();
}

TEST_F(SessionTest, UnusablePlayerFile) {
  // A directory of that name can be neither opened nor created as a data file, which brings on the
  // fault whatever rights the user has.
  std::filesystem::create_directory("PLAYERS.DAT");
  Type("Tester\rn\r");
  EXPECT_EQ(Run({"/L"}), 1);
  std::string ending =
      "\r\n"
      "Unable to open vital game file!  Inform your system operator.\r\n"
      "Terminating Kestrova.\r\n";
  EXPECT_EQ(console.substr(console.size() - ending.size()), ending);
}

TEST_F(SessionTest, KeyNoiseNeverCrashesOrHangs) {
  // A fixed seed gives the same keys in each run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    NewScene();
    KeyboardGone();
    // Logged in (ANSI in every other round) and past the adult question.
    std::string keys = "Noisy " + std::to_string(round) + (round % 2 ? "\r\r y\r" : "\rn\r y\r");
    // Picks 0 to 3 give a menu or answer key, 4 to 8 any byte, 9 an extended key: about 40, 50 and
    // 10 in a hundred.
    for (int i = 0; i < 3000; ++i) {
      // Mostly the keys a caller types, with any byte and extended keys among them.
      int pick = static_cast<int>(random() % 10);
      if (pick < 4) {
        const std::string_view typed = "yqQlLiImM\r\r\r abcdABCD rR";
        keys += typed[random() % typed.size()];
      } else if (pick < 9) {
        keys += static_cast<char>(random() % 256);
      } else {
        // ALT-T would end most sessions early; it has its own test.
        uint8_t scan = static_cast<uint8_t>(random() % 256);
        keys += '\0';
        // 20 is 0x14, the scan code of ALT-T, and is replaced by its neighbour 21.
        keys += static_cast<char>(scan == 20 ? 21 : scan);
      }
    }
    Type(keys);
    int code = Run({"/L"});
    // Noise may end a call in more than one way, so both codes pass; what counts is that Run
    // returns and the lock is gone.
    EXPECT_TRUE(code == 0 || code == 1) << code;
    EXPECT_FALSE(FileExists("LOCK.FW"));
  }
}

}  // namespace
