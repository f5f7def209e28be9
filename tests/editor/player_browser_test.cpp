// The player list and the player form: rows, the list's commands, every
// entry's limits, and the file byte for byte.
#include "editor/player_browser.h"

#include "editor/player_editor.h"
#include "editor/record_operations.h"
#include "editor/screen_pieces.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

using PlayerBrowserTest = EditorTest;

std::string Display(const platform::ScreenState& s) { return TextAt(s, 61, 2, 13); }

// A key list holds one string for each key press, so a text has to be split before it can stand
// among the keys: "Zed" becomes three presses.
std::vector<std::string> Chars(const std::string& text) {
  std::vector<std::string> keys;
  for (char ch : text) keys.push_back(std::string(1, ch));
  return keys;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> keys;
  for (auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

// End puts the bar on the last entry, Exit without Save, and Up takes it to Save and Exit. The
// keys therefore work from whichever entry the bar is on.
const std::vector<std::string> kSave = {kEnd, kUp, kEnter};

// Keys and pictures are queued with their times before PlayerBrowser runs, and the pictures are
// looked at after it returns. The other screen tests here keep the same order.
TEST_F(PlayerBrowserTest, ANewFileShowsNumberedEmptyRowsAndEnterCreatesPlayerOne) {
  OpenFiles({}, {});
  size_t list = ShotNow();
  Keys({kEnter});
  size_t form = ShotNow();
  // No key in this test chooses Save, so the player found on disk below was written by the Enter
  // on the empty list.
  Keys({kEsc, kEsc});
  PlayerBrowser();

  const platform::ScreenState& s = Shot(list);
  EXPECT_EQ(TextAt(s, 3, 2, 19), "\xC9\xCD[ Select Player ]");
  EXPECT_EQ(Display(s), "    1 /     0");
  EXPECT_EQ(TextAt(s, 4, 3, 74),
            " ##### Player Name                         Last On     Rec?  Right  Wrong ");
  EXPECT_EQ(TextAt(s, 4, 20, 74),
            " \030\031 PgDn PgUp to Move     ENTER to Edit     INS to Insert New Player      ");
  EXPECT_EQ(TextAt(s, 4, 21, 74),
            "                          G to Goto #       DEL to Delete Player          ");
  for (int row = 1; row <= 16; ++row)
    EXPECT_EQ(TextAt(s, 5, 3 + row, 73), PadRight(RightAligned(row, 5), 73)) << row;

  EXPECT_EQ(TextAt(Shot(form), 1, 4, 17), "\xC9\xCD[ Edit player ]");
  EXPECT_EQ(TextAt(Shot(form), 3, 6, 39), "Last Date Played           :   /  /    ");
  PlayerRec one = EmptyPlayer();
  one.RecordNo = 1;
  EXPECT_EQ(PlayersOnDisk(), std::vector<PlayerRec>{one});
  // Record 1 begins after the 65-byte placeholder, and its date lies 52 bytes further on: a length
  // byte of 10, then ten characters that keep their slashes though the date is blank.
  EXPECT_EQ(FileBytes("PLAYERS.DAT").substr(65 + 52, 11), std::string("\x0a  /  /    ", 11));
}

TEST_F(PlayerBrowserTest, RowsShowNameDateRecycledAndTotals) {
  std::vector<PlayerRec> players = SamplePlayers(2);
  players[1].Name = std::string(35, 'n');
  players[1].LastDate = "";  // as the door's own placeholder has it
  OpenFiles({}, players);
  size_t list = ShotNow();
  Keys({kEsc});
  PlayerBrowser();
  const platform::ScreenState& s = Shot(list);
  EXPECT_EQ(TextAt(s, 5, 4, 72),
            "    1  Player Number 1" + std::string(17, ' ') + "05/11/2024        N     10      1");
  // The 35-character name is cut to its column's 30, and the twelve blanks are a gap of two plus a
  // ten-column date with nothing in it. Score 20 stands under Right and TotalBeers 2 under Wrong.
  EXPECT_EQ(TextAt(s, 5, 5, 72),
            "    2  " + std::string(30, 'n') + std::string(12, ' ') + "        Y     20      2");
  EXPECT_EQ(Display(s), "    1 /     2");
}

// One row of the form's table: keys go into the form for a sample player, and change is applied to
// a second copy that the result must equal. Comparing whole records also catches an entry that
// alters some other field.
struct EntryCase {
  const char* name;
  std::vector<std::string> keys;
  void (*change)(PlayerRec&);  // nullptr: unchanged
};

TEST_F(PlayerBrowserTest, FormEntriesAndLimits) {
  // The bar starts on entry 1; entry n is n - 1 Downs away.
  auto at = [](int entry, std::vector<std::string> keys) {
    std::vector<std::string> all(static_cast<size_t>(entry - 1), kDown);
    all.push_back(kEnter);
    all.insert(all.end(), keys.begin(), keys.end());
    all.insert(all.end(), kSave.begin(), kSave.end());
    return all;
  };
  // A refused value leaves the prompt open, so the digits after it are a second try: 13 is
  // refused, then 12 is taken. The beers wrap to a byte before the limit is checked, so 256 passes
  // as 0 and -1 fails as 255. The question limit is 8 because the loop below opens a bank of
  // eight. Typing replaces the old text, while Home as the first key keeps it for editing.
  const EntryCase cases[] = {
      {"name", at(1, Join({Chars("Zed"), {kEnter}})), [](PlayerRec& p) { p.Name = "Zed"; }},
      {"Esc leaves the name as it was", at(1, Join({Chars("Zed"), {kEsc, kEsc}})), nullptr},
      {"the date shows its digits; Enter keeps it", at(2, {kEnter}), nullptr},
      {"a new date through the mask", at(2, Join({Chars("01021999"), {kEnter}})),
       [](PlayerRec& p) { p.LastDate = "01/02/1999"; }},
      {"part of a date", at(2, Join({Chars("0704"), {kEnter}})),
       [](PlayerRec& p) { p.LastDate = "07/04/    "; }},
      {"score", at(3, Join({Chars("123"), {kEnter}})), [](PlayerRec& p) { p.Score = 123; }},
      {"a negative score is refused", at(3, Join({Chars("-1"), {kEnter}, Chars("4"), {kEnter}})),
       [](PlayerRec& p) { p.Score = 4; }},
      {"wrong answers", at(4, Join({Chars("77"), {kEnter}})), [](PlayerRec& p) { p.TotalBeers = 77; }},
      {"last question up to the count", at(5, Join({Chars("8"), {kEnter}})),
       [](PlayerRec& p) { p.LastQuestion = 8; }},
      {"one past the count is refused", at(5, Join({Chars("9"), {kEnter}, Chars("0"), {kEnter}})),
       [](PlayerRec& p) { p.LastQuestion = 0; }},
      {"recycled flips", at(6, {}), [](PlayerRec& p) { p.Recycled = !p.Recycled; }},
      {"13 beers refused, 12 taken", at(7, Join({Chars("13"), {kEnter}, Chars("12"), {kEnter}})),
       [](PlayerRec& p) { p.BeersToday = 12; }},
      {"256 beers are 0", at(7, Join({Chars("256"), {kEnter}})), [](PlayerRec& p) { p.BeersToday = 0; }},
      {"-1 beers are 255: refused", at(7, Join({Chars("-1"), {kEnter}, Chars("3"), {kEnter}})),
       [](PlayerRec& p) { p.BeersToday = 3; }},
      {"11 in a row refused, 10 taken", at(8, Join({Chars("11"), {kEnter}, Chars("10"), {kEnter}})),
       [](PlayerRec& p) { p.RightInARow = 10; }},
      {"4 reveals refused, 3 taken", at(9, Join({Chars("4"), {kEnter}, Chars("3"), {kEnter}})),
       [](PlayerRec& p) { p.RevealsToday = 3; }},
      {"after an entry the bar moves on",
       Join({{kEnter}, Chars("A"), {kEnter, kEnter}, Chars("02291996"), {kEnter}, kSave}),
       [](PlayerRec& p) {
         // Of the two Enters after the A, the first accepts the name and the second opens the
         // date. No Down is typed between them, so the bar must have moved from entry 1 to entry 2
         // by itself.
         p.Name = std::string("A");
         p.LastDate = "02/29/1996";
       }},
      {"after the reveals the bar stays",
       Join({std::vector<std::string>(8, kDown), {kEnter, "1", kEnter, kEnter, "2", kEnter}, kSave}),
       [](PlayerRec& p) { p.RevealsToday = 2; }},
      {"Exit without Save brings back every entry",
       Join({{kEnter},
             Chars("Gone"),
             {kEnter, kEnter},
             Chars("12121912"),
             {kEnter, kDown, kDown, kDown, kEnter, kEnd, kEnter}}),
       nullptr},
      {"Esc in the form and No does the same", Join({{kEnter}, Chars("Gone"), {kEnter, kEsc, "n"}}), nullptr},
      {"Esc in the form and Yes saves", Join({{kEnter}, Chars("Kept"), {kEnter, kEsc, "Y"}}),
       [](PlayerRec& p) { p.Name = "Kept"; }},
      {"a name of 35 characters, no more",
       Join({{kEnter}, Chars(std::string(35, 'n') + "xy"), {kEnter}, kSave}),
       [](PlayerRec& p) { p.Name = std::string(35, 'n'); }},
      {"Delete in the name", Join({{kEnter, kHome, kDel}, {kEnter}, kSave}),
       [](PlayerRec& p) { p.Name = p.Name.substr(1); }},
  };
  for (const EntryCase& c : cases) {
    OpenFiles(Samples(8), {});
    PlayerRec p = SamplePlayer(3);
    p.RecordNo = 3;
    PlayerRec want = p;
    if (c.change) c.change(want);
    Keys(c.keys);
    PlayerEditor(p);
    EXPECT_EQ(p, want) << c.name;
    CloseQuestionFile(Ed().questionFile);
    ClosePlayerFile(Ed().playerFile);
    // Keys left over from a form that ended early would otherwise be read by the next case.
    platform::ClearScriptedKeys();
  }
}

TEST_F(PlayerBrowserTest, WithAnEmptyBankOnlyQuestionZeroIsTaken) {
  OpenFiles({}, {});
  PlayerRec p = SamplePlayer(1);
  p.LastQuestion = 0;
  // Four Downs reach entry 5. With no questions 1 is past the count, and the prompt stays open for
  // the 0; had the 1 been taken, the record would end with it.
  Keys(Join({{kDown, kDown, kDown, kDown, kEnter, "1", kEnter, "0", kEnter}, kSave}));
  PlayerEditor(p);
  EXPECT_EQ(p.LastQuestion, 0);
}

TEST_F(PlayerBrowserTest, TheBlankDateStaysBlank) {
  OpenFiles({}, {});
  PlayerRec p = EmptyPlayer();
  Keys({kDown, kEnter});
  size_t field = ShotNow();
  Keys(Join({{kEnter}, kSave}));
  PlayerEditor(p);
  EXPECT_EQ(p.LastDate, "  /  /    ");
  EXPECT_EQ(TextAt(Shot(field), 32, 6, 10), "  /  /    ");

  PlayerRec dated = SamplePlayer(4);
  Keys({kDown, kEnter});
  size_t digits = ShotNow();
  Keys(Join({{kEnter}, kSave}));
  PlayerEditor(dated);
  EXPECT_EQ(dated.LastDate, "05/14/2024");
  EXPECT_EQ(TextAt(Shot(digits), 32, 6, 10), "05/14/2024");
}

TEST_F(PlayerBrowserTest, TheForm) {
  OpenFiles({}, {});
  PlayerRec p = SamplePlayer(2);
  size_t form = ShotNow();
  Keys({kEsc});
  PlayerEditor(p);
  const platform::ScreenState& s = Shot(form);
  EXPECT_EQ(TextAt(s, 3, 5, 44), "Player Name                : Player Number 2");
  EXPECT_EQ(AttrAt(s, 32, 5), 0x02);
  // The bar lies under the label alone, columns 2 to 29; the colon in column 30 and the value from
  // column 32 keep their own colours.
  for (int col = 2; col <= 29; ++col) EXPECT_EQ(AttrAt(s, col, 5), 0x70) << col;
  EXPECT_EQ(AttrAt(s, 30, 5), 0x07);
  EXPECT_EQ(TextAt(s, 3, 7, 31), "Number Answered Correctly  : 20");
  EXPECT_EQ(TextAt(s, 3, 10, 32), "Player has recycled?       : Yes");
  EXPECT_EQ(TextAt(s, 3, 11, 30), "Number of Beers Drank Today: 0");
  EXPECT_EQ(TextAt(s, 3, 14, 13), "Save and Exit");
  EXPECT_EQ(TextAt(s, 3, 15, 17), "Exit without Save");
  EXPECT_EQ(TextAt(s, 1, 25, 19), " Edit Player Name  ");
}

TEST_F(PlayerBrowserTest, DeleteAndInsert) {
  OpenFiles({}, SamplePlayers(2));
  Keys({kDel, "y"});
  size_t after = ShotNow();
  Keys({kDel, "y", kIns, kEsc, kEsc});  // the last player stays; a new one left unsaved is not added
  PlayerBrowser();
  // PlayerFileBytes numbers by position, so the former player 2 is expected with RecordNo 1.
  std::vector<PlayerRec> want = {SamplePlayer(2)};
  EXPECT_EQ(FileBytes("PLAYERS.DAT"), PlayerFileBytes(want));
  // The row of the player that moved up, and the empty row after it with
  // nothing of the old row left.
  EXPECT_EQ(TextAt(Shot(after), 5, 4, 22), "    1  Player Number 2");
  EXPECT_EQ(TextAt(Shot(after), 5, 5, 73), PadRight("    2", 73));
  EXPECT_EQ(TextAt(Shot(after), 22, 11, 10), TextAt(Shot(after), 22, 12, 10));  // no question box
}

TEST_F(PlayerBrowserTest, FindAndShuffleAreNotThere) {
  OpenFiles(Samples(3), SamplePlayers(20));
  std::string before = FileBytes("PLAYERS.DAT");
  // f and r must open nothing: a box of theirs would take the g, and the Goto box would be missing
  // from the picture.
  Keys({"f", "r", "g"});
  size_t box = ShotNow();
  Keys({"1", "9", kEnter});
  size_t at19 = ShotNow();
  Keys({kEsc});
  PlayerBrowser();
  EXPECT_EQ(FileBytes("PLAYERS.DAT"), before);
  EXPECT_EQ(TextAt(Shot(box), 11, 11, 19), " Goto player #     ");
  EXPECT_EQ(TextAt(Shot(box), 1, 25, 38), " Move directly to a specific player # ");
  EXPECT_EQ(Display(Shot(at19)), "   19 /    20");
}

// original and edited both hold the old score of 20 while the file already has 21. A field the
// editor left alone must therefore come from the disk, and a changed one from the edit: the saved
// record has the new name, score 21 and RightInARow 1.
TEST_F(PlayerBrowserTest, SavingKeepsWhatTheDoorChangedMeanwhile) {
  OpenFiles({}, SamplePlayers(3));
  PlayerFile door;
  ASSERT_EQ(OpenPlayerFile(door), 0);
  PlayerRec original;
  ASSERT_EQ(ReadPlayer(Ed().playerFile, 2, original), 0);
  PlayerRec played = original;  // the door's session: a right answer
  played.Score += 1;
  played.RightInARow = 1;
  ASSERT_EQ(WritePlayer(door, played), 0);
  PlayerRec edited = original;
  edited.Name = "Renamed";
  ASSERT_EQ(SavePlayerEdit(2, original, edited), 0);
  std::vector<PlayerRec> want = SamplePlayers(3);
  want[1].Name = "Renamed";
  want[1].Score += 1;
  want[1].RightInARow = 1;
  EXPECT_EQ(FileBytes("PLAYERS.DAT"), PlayerFileBytes(want));
  ClosePlayerFile(door);
}

TEST(DateDigitsTest, SlashesOutAndBackIn) {
  EXPECT_EQ(DateDigits("12/25/1994"), "12251994");
  EXPECT_EQ(DateDigits("  /  /    "), "        ");
  EXPECT_EQ(DateDigits(""), "");
  // The third and sixth characters are dropped by their position, not for being slashes: here the
  // 2 goes and the slash stays.
  EXPECT_EQ(DateDigits("1/2"), "1/");
  EXPECT_EQ(DateFromDigits("12251994"), "12/25/1994");
  // Missing digits are filled with blanks so that the slashes keep their places; this is how 0704
  // in the form becomes 07/04 with a blank year.
  EXPECT_EQ(DateFromDigits(""), "  /  /    ");
  EXPECT_EQ(DateFromDigits("        "), "  /  /    ");
}

}  // namespace
}  // namespace editor_test
