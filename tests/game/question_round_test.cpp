// Whole games under the simulated clock: rounds, scoring, sobering, reveals,
// the wrap round the bank, passing out, and both records on disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/game_state.h"
#include "screenkit/text_helpers.h"
#include "tests/game/game_fixture.h"

namespace {

// The tests queue their input first and play it afterwards: login, Round, At and Stop each line up
// steps of a prompt to wait for and the keys to send, and Run then plays the whole session.
// StepsDone shows how far the script got. The expected totals add up from 4 steps for LoginNew, 3
// for Login, 3 for a round, 4 for a round with a reveal and 3 for Stop, so an extra or missing
// prompt in the game changes the count.
class QuestionRoundTest : public GameFixture {};

// Two rounds from a bank of three: 4 + 3 + 3 + 3 = 13 steps. The third question is never asked,
// which lets the test show that its record is left alone.
TEST_F(QuestionRoundTest, RightThenWrongAnswerBothRecordsByteForByte) {
  MakeBankRightAnswers({2, 3, 1});  // right answers B, C, A
  LoginNew("Tess Tester", true);
  Round('b');  // right
  Round('a');  // wrong
  Stop();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(StepsDone(), 13u);

  // Fields not set here keep their PlayerRec defaults, so the byte comparison also fails if the
  // game writes something unexpected into one of them. RightInARow went to 1 on the first answer
  // and back to 0 on the second.
  PlayerRec expected;
  expected.RecordNo = 1;
  expected.Name = "Tess Tester";
  expected.BeersToday = 1;
  expected.LastQuestion = 2;
  expected.Score = 1;
  expected.TotalBeers = 1;
  expected.RightInARow = 0;
  expected.LastDate = kToday;
  EXPECT_EQ(RecordBytes("PLAYERS.DAT", 1, kPlayerRecSize), Bytes(expected));
  // One player, yet the file is two records long.
  EXPECT_EQ(ReadFile("PLAYERS.DAT").size(), 2u * kPlayerRecSize);

  // These copies start as the questions the bank was made from; only the one counter each answer
  // should have moved is changed before comparing, and q3 stays as it was.
  QuestionRec q1 = Question(1, 2), q2 = Question(2, 3), q3 = Question(3, 1);
  q1.TimesRight = 1;
  q2.TimesWrong = 1;
  EXPECT_EQ(RecordBytes("QUESTION.DAT", 1, kQuestionRecSize), Bytes(q1));
  EXPECT_EQ(RecordBytes("QUESTION.DAT", 2, kQuestionRecSize), Bytes(q2));
  EXPECT_EQ(RecordBytes("QUESTION.DAT", 3, kQuestionRecSize), Bytes(q3));

  std::string clearRows;
  // Seven rows are blanked, each by an erase to the end of the line and a line feed. That leaves
  // the cursor below row 22, which is why the expected output positions it on row 16 again before
  // the prompt.
  for (int row = 16; row <= 22; ++row) clearRows += "\033[K\r\n";
  EXPECT_TRUE(
      InOrder({"\033[6;1H\033[K", "Question 1 line one\r\n\033[K", "Question 1 line two\r\n", "\033[10;1H",
               "\033[KA: Answer 1A\r\n\033[KB: Answer 1B\r\n\033[KC: Answer 1C\r\n\033[KD: Answer 1D\r\n",
               "\033[16;1H" + clearRows + "\033[16;1HYour Answer (A-D): "}));
}

// The parameter is the number of beers the player has had today when the session starts.
class TenInARowTest : public GameFixture, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(TenInARowTest, SoberUpOneBeerOnlyWhenThereIsOne) {
  {
    const uint8_t beers = GetParam();
    // Twelve questions for eleven rounds keep the player short of the end of the bank, so no
    // end-of-bank notice can get in among the scripted prompts.
    MakeBankRightAnswers(std::vector<uint8_t>(12, 1));
    PlayerRec start = Known(1, "Sam Sober");
    start.BeersToday = beers;
    start.RightInARow = 0;
    MakePlayers({start});
    Login("Sam Sober", true);
    // The tenth right answer triggers the sobering; the eleventh shows that the streak starts
    // counting again from 0.
    for (int i = 0; i < 11; ++i) Round('a');
    Stop();
    console.clear();
    Run();
    const std::string sobered = "You answered 10 right in a row!  You have sobered up one beer!";
    PlayerRec p = Players().at(0);
    EXPECT_EQ(p.Score, 11);
    // This holds for both parameters: the streak is reset at ten even when there is no beer to
    // take off.
    EXPECT_EQ(p.RightInARow, 1);  // back to 0 at the tenth, then one more
    // With 3 beers the player ends on 2; with 0 the count stays at 0 and must not wrap below it.
    EXPECT_EQ(p.BeersToday, beers > 0 ? beers - 1 : 0);
    EXPECT_EQ(console.find(sobered) != std::string::npos, beers > 0);
    if (beers > 0) {
      EXPECT_TRUE(InOrder({"\r\n\033[1;33m" + sobered + "\r\n"}));
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Beers, TenInARowTest, ::testing::Values(3, 0));

// The sobered-up notice makes the reply two rows longer: its prompt stands
// on row 22, and the menu after it must find rows 16 to 22 blank but for
// its own text (the menu's prompt on row 22 over nothing of the old one).
// With a reveal the key prompt is on row 22 too.
TEST_F(QuestionRoundTest, SoberedUpReplyAndTheMenuAfterItOnTheScreen) {
  for (bool reveal : {false, true}) {
    SCOPED_TRACE(reveal ? "with a reveal" : "without a reveal");
    // The snapshot indexes below count from the start of a session, so each pass needs a scene of
    // its own.
    NewScene();
    MakeBankRightAnswers({1});
    PlayerRec start = Known(1, "Sam Sober");
    start.BeersToday = 2;
    // One short of ten, so the single right answer in this round brings up the notice.
    start.RightInARow = 9;
    MakePlayers({start});
    Login("Sam Sober", true);
    Round('a', reveal);
    Stop();
    Run();
    // Snapshots are numbered from 0, one for each step. Login takes 0 to 2, the menu 3, the answer
    // 4 and the reply 5. A reveal puts its key prompt at 6 and moves the next menu to 7.
    const size_t reply = 5, menu = reveal ? 7 : 6;
    ASSERT_GT(snapshots.size(), menu);
    const platform::ScreenState& r = snapshots[reply];
    // Padding to 80 columns compares the whole row, so leftovers of earlier text to the right of
    // the notice would fail too.
    EXPECT_EQ(Row(r, 20), PadRight("You answered 10 right in a row!  You have sobered up one beer!", 80));
    EXPECT_EQ(Attr(r, 1, 20), 0x0E);
    // The prompt is 58 characters including its last space; the 59th is the shaded block that
    // marks the input field.
    EXPECT_EQ(Row(r, 22).substr(0, 59), "Press [ENTER] to continue, or R to reveal correct answer: \260");
    EXPECT_EQ(Attr(r, 1, 22), 0x02);
    EXPECT_EQ(Attr(r, 8, 22), 0x0F);  // ENTER
    if (reveal) {
      EXPECT_EQ(Row(snapshots[6], 22), PadRight("Press Any Key to Continue:", 80));
    }
    const platform::ScreenState& m = snapshots[menu];
    EXPECT_EQ(Row(m, 16).substr(0, 8), "You are ");
    const char* const rows[] = {"Gimmie another [Q]uestion",
                                "See the player rankings [L]ist.",
                                "Read Last [M]onth's player rankings",
                                "Read the [I]nstructions.",
                                "Lemme [S]top.",
                                "Your Choice (Q, L, I, S) [Q]: \260"};
    // The six rows run from 17 to 22. The longer reply had used the bottom ones, so the padded
    // comparison catches anything the menu failed to wipe.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Row(m, 17 + i), PadRight(rows[i], 80)) << "row " << 17 + i;
    EXPECT_EQ(Attr(m, 1, 22), 0x01);
    // Column 27 is the Q inside the brackets of the default choice, which has a colour of its own.
    EXPECT_EQ(Attr(m, 27, 22), 0x0E);
    EXPECT_EQ(Attr(m, 31, 22), 0x1F);  // the input field
    EXPECT_EQ(Row(m, 23), std::string(80, ' '));
    EXPECT_EQ(Players().at(0).BeersToday, 1);
  }
}

// The sysop rewords the question in the utility while the caller reads it:
// the caller's answer is counted on it, and the log has nothing to say.
// Deleted instead, the answer is dropped and the log names the question.
TEST_F(QuestionRoundTest, AnswerToAQuestionEditedOnScreenIsCounted) {
  // One way of altering the bank under the caller, with what must be found afterwards. The change
  // is a plain function pointer, so the lambdas can capture nothing and must open the file
  // themselves. A failed ASSERT inside one leaves only that lambda, and the test goes on.
  struct Case {
    const char* label;
    void (*change)();
    int timesRight;  // on record 1 afterwards
    const char* log;
  } cases[] = {
      {"edited",
       [] {
         QuestionFile file;
         ASSERT_EQ(OpenQuestionFile(file), 0);
         // Starting from the stored record keeps its number, answers and counters, so the
         // rewording is the only difference.
         QuestionRec q = StoredQuestion(1);
         q.QuestionLine1 = "Question 1, reworded by the sysop";
         ASSERT_EQ(WriteQuestion(file, q), 0);
         CloseQuestionFile(file);
       },
       1, ""},
      {"deleted",
       [] {  // as the utility's delete leaves it: question 2 moved up into its place
         QuestionFile file;
         ASSERT_EQ(OpenQuestionFile(file), 0);
         QuestionRec q = Question(2, 1);
         // The moved question takes over the number of the place it now fills. The caller's answer
         // was to the old question 1, so this record's TimesRight must stay 0.
         q.RecordNo = 1;
         ASSERT_EQ(WriteQuestion(file, q), 0);
         ASSERT_EQ(TruncateQuestions(file, 2), 0);
         CloseQuestionFile(file);
       },
       0, "QUESTION.DAT: question 1 (\"Question 1 line one\") was deleted while the caller had it on screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NewScene();
    // A log left by the case before would otherwise be searched again here. Removing a file that
    // does not exist is no error.
    std::filesystem::remove("FROTHWIT.LOG");
    MakeBankRightAnswers({1, 1});
    MakePlayers({Known(1, "Eddie Edit")});
    Login("Eddie Edit", true);
    // The round is spelled out instead of calling Round, because the change has to be attached to
    // the step at the answer prompt.
    At(kMenuPrompt, "q\r");
    At("D: ", "a\r", c.change);
    At(kRevealOffer, "\r");
    Stop();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(StoredQuestion(1).TimesRight, c.timesRight);
    // The player gets the point in both cases; only the count on the question depends on whether
    // it still exists.
    EXPECT_EQ(Players().at(0).Score, 1);
    const std::string log = FileExists("FROTHWIT.LOG") ? ReadFile("FROTHWIT.LOG") : "";
    // With no text expected, only lines about QUESTION.DAT are ruled out; the log may hold others.
    if (*c.log == '\0') {
      EXPECT_EQ(log.find("QUESTION.DAT"), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
  }
}

// The streak starts at 9, so a wrong answer taken for a right one would show up as a sobering.
// Today's beers and the lifetime total both go up by one, from 4 to 5 and from 40 to 41.
TEST_F(QuestionRoundTest, WrongAnswerResetsTheStreakAndCountsABeer) {
  MakeBankRightAnswers({1, 1});
  PlayerRec start = Known(1, "Wanda Wrong");
  start.RightInARow = 9;
  start.BeersToday = 4;
  start.TotalBeers = 40;
  MakePlayers({start});
  Login("Wanda Wrong", true);
  Round('d');
  Stop();
  Run();
  PlayerRec p = Players().at(0);
  EXPECT_EQ(p.RightInARow, 0);
  EXPECT_EQ(p.BeersToday, 5);
  EXPECT_EQ(p.TotalBeers, 41);
  EXPECT_EQ(p.Score, 0);
}

// The end-of-bank notice, counted over a number of rounds.
int Notices(const std::string& console) {
  int n = 0;
  // Each search starts one character after the last hit, so no notice is counted twice; the loop
  // ends when find returns npos.
  for (size_t at = 0; (at = console.find("You have answered the last question", at)) != std::string::npos;
       ++at)
    ++n;
  return n;
}

// The notice needs both the last question and a bank already gone round once. With two questions
// that first happens in round four, which adds one key press: 4 + 4 * 3 + 1 + 3 = 20 steps.
TEST_F(QuestionRoundTest, WrapRoundTheBankSetsRecycledAndTheNoticeFollowsOnlyThen) {
  MakeBankRightAnswers({1, 2});
  LoginNew("Rita Round", true);
  Round('a');  // question 1
  Round('b');  // question 2, the last: first pass, no notice
  Round('a');  // question 1 again, silently recycled
  Round('b');  // question 2: the notice
  At(kAnyKey, " ");
  Stop();
  Run();
  EXPECT_EQ(StepsDone(), 4u + 4 * 3 + 1 + 3);
  EXPECT_EQ(Notices(console), 1);
  PlayerRec p = Players().at(0);
  EXPECT_EQ(p.LastQuestion, 2);
  EXPECT_TRUE(p.Recycled);
  EXPECT_EQ(p.Score, 4);
  EXPECT_EQ(StoredQuestion(1).TimesRight, 2);
  EXPECT_EQ(StoredQuestion(2).TimesRight, 2);
  std::string clearRows;
  for (int row = 16; row <= 22; ++row) clearRows += "\033[K\r\n";
  // Asking for "Answer 2D" twice before the notice ties it to the second showing of question 2,
  // not the first.
  EXPECT_TRUE(InOrder({"Answer 2D", "Answer 2D",
                       "\033[16;1H" + clearRows + "\033[16;1H\033[1;31m" +
                           "You have answered the last question in this BBSs question bank.\r\n"
                           "You will now restart at the begining of the question bank.\r\n"
                           "Ask your SYSOP to look into purchasing extra question packs for this\r\n"
                           "door from Ostrand Software for the incredible price of only one cent\r\n"
                           "per question!  Topics range from General topics to movies to politics.\r\n\r\n" +
                           "\033[0;37m" + kAnyKey}));
}

// The only question is also the last one. Round one is the first pass and stays silent; rounds two
// and three each end with the notice and its key prompt. LastQuestion is 1 throughout.
TEST_F(QuestionRoundTest, BankOfOneQuestionGivesTheNoticeFromTheSecondRoundOn) {
  MakeBankRightAnswers({3});
  LoginNew("Una One", false);
  Round('c');
  Round('c');
  At(kAnyKey, " ");
  Round('c');
  At(kAnyKey, " ");
  Stop();
  Run();
  EXPECT_EQ(StepsDone(), 4u + 3 * 3 + 2 + 3);
  EXPECT_EQ(Notices(console), 2);
  PlayerRec p = Players().at(0);
  EXPECT_EQ(p.LastQuestion, 1);
  EXPECT_TRUE(p.Recycled);
  EXPECT_EQ(StoredQuestion(1).TimesRight, 3);
  // Plain mode: the notice after an empty line, no escape sequence anywhere.
  EXPECT_TRUE(InOrder({"\r\n\r\nYou have answered the last question"}));
  EXPECT_EQ(console.find('\033', console.find("(Y/n) ")), std::string::npos);
}

// The parameter chooses ANSI (true) or plain mode (false).
class PassOutTest : public GameFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(PassOutTest, ThirteenthBeerPassesThePlayerOut) {
  {
    const bool ansi = GetParam();
    MakeBankRightAnswers({1, 1});
    PlayerRec start = Known(1, "Barry Barfly");
    // Twelve is the last count at which the player can still be asked a question; the wrong answer
    // makes it thirteen.
    start.BeersToday = 12;
    MakePlayers({start});
    WriteFile("PASSOUT.ANS", "Out cold (ANSI).\r\n");
    WriteFile("PASSOUT.ASC", "Out cold (plain).\r\n");
    Login("Barry Barfly", ansi);
    Round('b');
    if (!ansi) At(kAnyKey, " ");  // the plain text asks twice
    At(kAnyKey, " ");
    At(kAnyKey, " ");  // the bulletin
    At(kAnyKey, " ");  // the goodbye
    console.clear();
    Run();
    EXPECT_EQ(StepsDone(), ansi ? 9u : 10u);
    EXPECT_TRUE(InOrder({"barely consious!!", "D: ", kRevealOffer}));
    PlayerRec p = Players().at(0);
    EXPECT_EQ(p.BeersToday, 13);
    EXPECT_EQ(p.TotalBeers, 1);
    if (ansi) {
      // In ANSI mode the text comes from PASSOUT.ANS. The plain branch looks for other words than
      // those written to PASSOUT.ASC above.
      EXPECT_TRUE(InOrder({kRevealOffer, "Out cold (ANSI).", "\033[23;1H"}));
    } else {
      EXPECT_TRUE(InOrder({kRevealOffer, "Everything fades to grey", "Sober up and come back tommorow!"}));
    }
    // No second menu: the player is out.
    size_t afterRound = console.find(kRevealOffer);
    EXPECT_EQ(console.find(kMenuPrompt, afterRound), std::string::npos);
  }
}
INSTANTIATE_TEST_SUITE_P(Modes, PassOutTest, ::testing::Values(true, false));

// The reveals already used today, the line the game must print, whether the right answer follows
// it, and the count stored afterwards.
struct RevealCase {
  uint8_t used;
  const char* text;
  bool answerShown;
  uint8_t usedAfter;
};

class RevealTest : public GameFixture, public ::testing::WithParamInterface<RevealCase> {};

// Counts 0 to 2 each have their own line and go up by one. From 3 on the reveal is refused and the
// count is left as it is: 9 stays 9 and is not brought down to 3.
const RevealCase kRevealCases[] = {
    {0, "You peel off your top in exchange for the answer...", true, 1},
    {1, "You, somewhat embarrased, slip off your jeans for the right answer...", true, 2},
    {2, "Delighting the crowd in the room, you remove your remaining underwear...", true, 3},
    {3, "YOUR BUCK NAKED!  To exchange anything else would be illegal!", false, 3},
    {9, "YOUR BUCK NAKED!  To exchange anything else would be illegal!", false, 9},
};

TEST_P(RevealTest, AnswerShownThreeTimesADayAndNoMore) {
  {
    const RevealCase& c = GetParam();
    MakeBankRightAnswers({4});
    PlayerRec start = Known(1, "Vic Reveal");
    start.RevealsToday = c.used;
    MakePlayers({start});
    Login("Vic Reveal", true);
    Round('a', true);
    Stop();
    console.clear();
    Run();
    // 3 + 4 + 3 steps for every case: a refused reveal waits for a key just as a granted one does.
    EXPECT_EQ(StepsDone(), 10u);
    std::string clearRows;
    for (int row = 16; row <= 22; ++row) clearRows += "\033[K\r\n";
    std::string shown = c.answerShown ? "Someone screams out \"The right one is:\"\r\nAnswer 1D\r\n"
                                      : "Someone screams \"Too bad!  No answer for you!\r\n";
    EXPECT_TRUE(InOrder({kRevealOffer, "r",
                         "\033[16;1H" + clearRows + "\033[16;1H\033[1;31m" + c.text +
                             "\r\n\r\n\033[0m\033[0;37m" + shown + "\r\n\r\n\033[0;37m" + kAnyKey}));
    EXPECT_EQ(Players().at(0).RevealsToday, c.usedAfter);
  }
}
INSTANTIATE_TEST_SUITE_P(Used, RevealTest, ::testing::ValuesIn(kRevealCases));

// The answers A to D stand for 1 to 4, so neither 0 nor 9 can match any key. Both rounds count as
// wrong and both reveals are used up, but an empty line stands where the answer text would be.
// Used unchecked as an index, 9 would run past the four answers.
TEST_F(QuestionRoundTest, RightAnswerOutsideOneToFourIsNeverRightAndRevealsNothing) {
  MakeBankRightAnswers({0, 9});
  LoginNew("Otto Range", true);
  Round('a', true);
  Round('d', true);
  Stop();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(StepsDone(), 4u + 2 * 4 + 3);
  PlayerRec p = Players().at(0);
  EXPECT_EQ(p.Score, 0);
  EXPECT_EQ(p.TotalBeers, 2);
  EXPECT_EQ(p.RevealsToday, 2);
  EXPECT_EQ(StoredQuestion(1).TimesWrong, 1);
  EXPECT_EQ(StoredQuestion(2).TimesWrong, 1);
  EXPECT_TRUE(InOrder({"Someone screams out \"The right one is:\"\r\n\r\n"}));
}

TEST_F(QuestionRoundTest, EmptyBankTellsTheCallerAndTheRoundEnds) {
  MakeBank(std::vector<QuestionRec>{});
  LoginNew("Eddie Empty", false);
  // Choosing a question leads only to the message and its key prompt, then back to the menu, so
  // this round takes two steps instead of three.
  At(kMenuPrompt, "q\r");
  At(kAnyKey, " ");
  Stop();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(StepsDone(), 4u + 2 + 3);
  EXPECT_TRUE(
      InOrder({"\r\nThere are no questions in this BBSs question bank yet, so there is\r\n"
               "nothing to ask you.  Please tell your SYSOP!\r\n\r\n",
               kAnyKey, kMenuPrompt}));
  PlayerRec p = Players().at(0);
  // No question was asked, so the position in the bank must not move and the player must not count
  // as having gone round it.
  EXPECT_EQ(p.LastQuestion, 0);
  EXPECT_FALSE(p.Recycled);
}

TEST_F(QuestionRoundTest, RAtTheAnswerPromptAsksAgain) {
  MakeBankRightAnswers({2});
  LoginNew("Ray Again", true);
  At(kMenuPrompt, "q\r");
  // R means something only at the offer after the answer. Here neither it nor the bare ENTER that
  // follows is judged; the first valid letter, B, is what scores.
  At("D: ", "r\r");
  At(kField, "\r");
  At(kField, "b\r");
  At(kRevealOffer, "\r");
  Stop();
  Run();
  EXPECT_EQ(StepsDone(), 12u);
  EXPECT_EQ(Players().at(0).Score, 1);
}

TEST_F(QuestionRoundTest, SessionEndingAtTheAnswerPromptJudgesNothing) {
  MakeBankRightAnswers({2, 2});
  LoginNew("Hank Hangup", true);
  At(kMenuPrompt, "q\r");
  At("D: ", "");  // then the keyboard is gone: the session must end
  Run();
  PlayerRec p = Players().at(0);
  // The position moves on when the question is put to the caller, not when it is answered, so a
  // dropped session has used the question up without any score, beer or count on it.
  EXPECT_EQ(p.LastQuestion, 1);
  EXPECT_EQ(p.Score, 0);
  EXPECT_EQ(p.TotalBeers, 0);
  EXPECT_EQ(StoredQuestion(1).TimesRight + StoredQuestion(1).TimesWrong, 0);
  EXPECT_EQ(console.find(kRevealOffer), std::string::npos);
}

TEST_F(QuestionRoundTest, PlainModeRoundBytes) {
  MakeBankRightAnswers({2});
  LoginNew("Pat Plain", false);
  Round('b');
  Stop();
  // A fixed seed makes the random draws the same on every run. The reply text is one of them, and
  // the expected pieces below step over it.
  platform::SeedRandom(5);
  Run();
  EXPECT_TRUE(
      InOrder({"\r\nYour question:\r\n\r\nQuestion 1 line one\r\nQuestion 1 line two\r\n"
               "\r\nAnsers:\r\n\r\nA: Answer 1A\r\nB: Answer 1B\r\nC: Answer 1C\r\nD: Answer 1D\r\n"
               "\r\nYour Answer (A-D): ",
               "b\r\n\r\n", "\r\n\r\nPress [ENTER] to continue, or R to reveal correct answer: ", "\r\n\r\n",
               kMenuPrompt}));
  EXPECT_EQ(console.find('\033', console.find("(Y/n) ")), std::string::npos);
}

TEST_F(QuestionRoundTest, DrunkPlayerReadsGarbledQuestionsButPlainLabels) {
  QuestionRec q = Question(1, 1);
  // A long run of one letter makes any replaced character stand out, and 70 of them make it very
  // unlikely that a line gets through untouched.
  q.QuestionLine1 = std::string(70, 'q');
  q.QuestionLine2 = std::string(70, 'r');
  for (auto& answer : q.Answers) answer = std::string(70, 'z');
  MakeBank(std::vector<QuestionRec>{q});
  PlayerRec start = Known(1, "Dizzy Dan");
  start.BeersToday = 12;
  MakePlayers({start});
  Login("Dizzy Dan", true);
  // This must be the right answer: a wrong one would be the thirteenth beer, and the menu that
  // Stop waits for would not come.
  Round('a');
  Stop();
  Run();
  EXPECT_EQ(console.find(std::string(70, 'q')), std::string::npos);
  EXPECT_EQ(console.find(std::string(70, 'z')), std::string::npos);
  EXPECT_TRUE(InOrder({"\033[KA: ", "\033[KB: ", "\033[KC: ", "\033[KD: ", kRevealOffer}));
  // Only '@' to 'W' ever replace a character.
  size_t line = console.find("\033[6;1H\033[K") + 9;
  for (size_t i = line; i < line + 70; ++i) {
    unsigned char ch = console[i];
    EXPECT_TRUE(ch == 'q' || (ch >= '@' && ch <= 'W')) << ch;
  }
}

}  // namespace

// The replies after an answer are drawn with equal chances from their six
// texts: over many right answers each text turns up about as often.
TEST_F(QuestionRoundTest, RightRepliesAreDrawnEvenlyFromTheirSixTexts) {
  // As many questions as rounds, so the bank is never gone round and no notice needs an extra key.
  // 600 rounds over six texts give 100 of each.
  constexpr int kRounds = 600;
  MakeBankRightAnswers(std::vector<uint8_t>(kRounds, 1));
  LoginNew("Ruth Random", false);
  for (int i = 0; i < kRounds; ++i) Round('a');
  Stop();
  EXPECT_EQ(Run(), 0);
  const char* const replies[6] = {"That is absolutely correct!",
                                  "Yes!  That is right!",
                                  "You got it right!",
                                  "Yes indeed!",
                                  "Of course that is it!  Anyone would know that one!",
                                  "Affirmative, Captain"};
  int total = 0;
  for (const char* reply : replies) {
    int seen = 0;
    for (size_t at = console.find(reply); at != std::string::npos; at = console.find(reply, at + 1)) ++seen;
    total += seen;
    // 100 expected; the bounds lie more than four standard deviations out.
    EXPECT_GT(seen, 60) << reply;
    EXPECT_LT(seen, 140) << reply;
  }
  // Each round must show exactly one of the six texts; a seventh text or a missing reply would
  // leave the sum short.
  EXPECT_EQ(total, kRounds);
}
