/*
 * Drives EditField, and the two loops over it, InputField and InputText, with scripted keys, then
 * checks the returned value, the leaving key and the screen. The keys, and any snapshots wanted
 * from the middle of an edit, are queued before the call, because the call itself consumes the
 * script and returns only when the edit is over. Snapshots are then read back with Shot. The tests
 * share one field position on a line of dots, so a write beside the field shows up as a missing
 * dot.
 */
#include "screenkit/field_input.h"

#include <gtest/gtest.h>

#include <random>

#include "kit_fixture.h"
#include "screenkit/text_helpers.h"

namespace {

using namespace kit_test;

// Counted from 1, as GotoXY, TextAt and AttrAt take them; FastWrite and the cursorCol of a
// snapshot count from 0, hence the -1 and +1 in the tests.
constexpr int kCol = 10, kLine = 5;

// A paste as the keyboard delivers it.
std::string Paste(const std::string& text) {
  // The markers are two-byte extended keys, NUL and then C8h or C9h. The NUL is built as a string
  // of length 1 because a literal "\0" would be read as an empty C string and lost.
  return std::string(1, '\0') + "\xc8" + text + std::string(1, '\0') + "\xc9";
}

class FieldInput : public KitTest {
 protected:
  // Also called by hand inside the tests that loop over cases, so that a case does not inherit the
  // picture, cursor or colours that the one before it left.
  void SetUp() override {
    KitTest::SetUp();
    FastWrite(0, kLine - 1, 0x1F, std::string(80, '.'));  // the line around the field
    GotoXY(kCol, kLine);
    SetColors(14, 1);  // the caller's colours for the first drawing
  }
};

// One run of EditField: the value and keys that go in, and the value and leaving key that must
// come out.
struct FieldCase {
  const char* name;
  std::string value;
  // 'N', 'n' and 'D' filter what is typed: digits, '-', '.' and '@' pass, while letters and '+'
  // are dropped. The cases with 'S' take letters and blanks too.
  char type;
  // Blanks are the input positions and other characters are fixed. The value holds the input
  // positions only: "12251994" under "  /  /    " is shown as 12/25/1994.
  std::string mask;
  std::vector<std::string> keys;
  // The insert state when the edit begins; kIns among the keys can still flip it.
  bool insert;
  std::string result;
  std::string leavingKey;  // the key as typed ("\r", or 0 + scan code)
  size_t maxLength = 0;    // the longest value (0: the input positions)
};

TEST_F(FieldInput, EditFieldRules) {
  const std::string five = "     ";
  // An untouched value treats its first key specially: on "Bob" a "J" replaces everything, but a
  // blank gives "Bob " and a backspace "Bo". Esc on a started field restores the value and makes
  // it untouched again, which is why a second Esc leaves. When full, the cursor stands past the
  // last character and typing is ignored; after Left on "abc", "x" overwrites the "c" and "y"
  // finds the field full again.
  FieldCase cases[] = {
      {"date",
       "",
       'N',
       "  /  /    ",
       {"1", "2", "2", "5", "1", "9", "9", "4", "\r"},
       false,
       "12251994",
       "\r"},
      {"first key replaces", "Bob", 'S', five, {"J", "\r"}, false, "J", "\r"},
      {"first blank appends", "Bob", 'S', five, {" ", "\r"}, false, "Bob ", "\r"},
      {"first backspace deletes", "Bob", 'S', five, {"\b", "\r"}, false, "Bo", "\r"},
      {"backspace at start", "Bob", 'S', five, {kHome, "\b", "\b", "\r"}, false, "Bob", "\r"},
      {"numeric filter", "", 'n', five, {"-", "a", "+", ".", "@", "7", "\r"}, false, "-.@7", "\r"},
      {"D is numeric", "", 'D', five, {"x", "1", "\r"}, false, "1", "\r"},
      {"Esc undoes", "Bob", 'S', five, {"x", "y", "\x1b", "\r"}, false, "Bob", "\r"},
      {"Esc twice leaves", "Bob", 'S', five, {"x", "\x1b", "\x1b"}, false, "Bob", "\x1b"},
      {"Esc unstarted leaves", "Bob", 'S', five, {"\x1b"}, false, "Bob", "\x1b"},
      {"Right appends blanks",
       "ab",
       'S',
       "    ",
       {kRight, kRight, kRight, kRight, "\r"},
       false,
       "ab  ",
       "\r"},
      {"full field types nothing more", "", 'S', "   ", {"a", "b", "c", "d", "e", "\r"}, false, "abc", "\r"},
      {"full field: the last character is overwritten only where the cursor is put",
       "abc",
       'S',
       "   ",
       {kLeft, "x", "y", "\r"},
       false,
       "abx",
       "\r"},
      {"overwrite in the middle", "abc", 'S', five, {kLeft, kLeft, "x", "\r"}, false, "axc", "\r"},
      {"insert in full field", "abc", 'S', "   ", {kHome, "x", "\r"}, true, "abc", "\r"},
      {"insert", "abc", 'S', five, {kHome, "x", kRight, "y", "\r"}, true, "xaybc", "\r"},
      {"Ins toggles to insert", "abc", 'S', five, {kHome, kIns, "x", "\r"}, false, "xabc", "\r"},
      {"End then type", "abc", 'S', five, {kHome, kEnd, "d", "\r"}, false, "abcd", "\r"},
      {"Delete at the start", "abc", 'S', five, {kHome, kDel, "\r"}, false, "bc", "\r"},
      {"Delete in the middle keeps the rest",
       "abc",
       'S',
       five,
       {kLeft, kLeft, kDel, "\r"},
       false,
       "ac",
       "\r"},
      {"Delete at the end does nothing", "abc", 'S', five, {kDel, kEnd, kDel, "\r"}, false, "abc", "\r"},
      {"Delete then type", "abc", 'S', five, {kHome, kDel, "x", "\r"}, true, "xbc", "\r"},
      {"Delete in a date", "12251994", 'N', "  /  /    ", {kHome, kDel, kDel, "\r"}, false, "251994", "\r"},
      {"control characters not typed",
       "",
       'S',
       five,
       {"\x07", "\n", "\x1a", "a", "\x7f", "\r"},
       false,
       "a",
       "\r"},
      {"13 and 176 removed", std::string("a\rb\xB0", 4), 'S', five, {"\r"}, false, "ab", "\r"},
      {"too long value cut", "abcdefgh", 'S', "   ", {"\r"}, false, "abc", "\r"},
      {"Tab leaves", "v", 'S', five, {"\t"}, false, "v", "\t"},
      {"Ctrl+O leaves", "v", 'S', five, {"\x0f"}, false, "v", "\x0f"},
      {"Shift+Tab leaves", "v", 'S', five, {kShiftTab}, false, "v", kShiftTab},
      {"Up leaves", "v", 'S', five, {kUp}, false, "v", kUp},
      {"Down leaves", "v", 'S', five, {kDown}, false, "v", kDown},
      {"PgUp leaves", "v", 'S', five, {kPgUp}, false, "v", kPgUp},
      {"PgDn leaves", "v", 'S', five, {kPgDn}, false, "v", kPgDn},
      {"F2 leaves", "v", 'S', five, {kF2}, false, "v", kF2},
      {"F10 leaves", "v", 'S', five, {kF10}, false, "v", kF10},
      {"numeric Tab leaves", "1", 'N', five, {"\t"}, false, "1", "\t"},
      // A paste (between the paste markers) is typed in: it replaces an
      // untouched value, a line break becomes a blank and ends nothing,
      // controls go, the capacity cuts it.
      {"paste replaces", "Bob", 'S', "          ", {Paste("Paris"), "\r"}, false, "Paris", "\r"},
      {"paste two lines", "", 'S', "          ", {Paste("Top\r\nHat\r\n"), "\r"}, false, "Top Hat", "\r"},
      {"paste controls dropped",
       "",
       'S',
       five,
       {Paste("a\tb\x1b\x07"
              "c"),
        "\r"},
       false,
       "abc",
       "\r"},
      {"paste cut at capacity", "", 'S', five, {Paste("Stockholm"), "\r"}, false, "Stock", "\r"},
      {"paste into a started field", "ab", 'S', five, {kEnd, Paste("cd"), "\r"}, false, "abcd", "\r"},
      {"paste numeric", "", 'N', five, {Paste("1,2a3"), "\r"}, false, "123", "\r"},
      // A field of 5 that holds 10: the value scrolls and is never cut to 5.
      {"scrolling: typed past the width",
       "",
       'S',
       five,
       {"a", "b", "c", "d", "e", "f", "g", "\r"},
       false,
       "abcdefg",
       "\r",
       10},
      {"scrolling: nothing past the longest value",
       "",
       'S',
       five,
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "\r"},
       false,
       "abcdefghij",
       "\r",
       10},
      {"scrolling: a long value kept whole", "abcdefgh", 'S', five, {"\r"}, false, "abcdefgh", "\r", 10},
      {"scrolling: a value longer than the longest cut",
       "abcdefghijkl",
       'S',
       five,
       {"\r"},
       false,
       "abcdefghij",
       "\r",
       10},
      {"scrolling: Home and overwrite",
       "abcdefgh",
       'S',
       five,
       {kHome, "X", "\r"},
       false,
       "Xbcdefgh",
       "\r",
       10},
      {"scrolling: Home and insert", "abcdefgh", 'S', five, {kHome, "X", "\r"}, true, "Xabcdefgh", "\r", 10},
      {"scrolling: End and Backspace",
       "abcdefgh",
       'S',
       five,
       {kHome, kEnd, "\b", "\r"},
       false,
       "abcdefg",
       "\r",
       10},
      {"scrolling: Delete past the width",
       "abcdefgh",
       'S',
       five,
       {kLeft, kLeft, kDel, "\r"},
       false,
       "abcdefh",
       "\r",
       10},
      {"scrolling: Right past the width adds blanks",
       "abcde",
       'S',
       five,
       {kRight, kRight, "x", "\r"},
       false,
       "abcde  x",
       "\r",
       10},
      {"scrolling: a paste longer than the field",
       "",
       'S',
       five,
       {Paste("Stockholm, Sweden"), "\r"},
       false,
       "Stockholm,",
       "\r",
       10},
      {"scrolling: Esc undoes",
       "abcdefgh",
       'S',
       five,
       {kEnd, "i", "j", "\x1b", "\r"},
       false,
       "abcdefgh",
       "\r",
       10},
      // Only a mask of blanks scrolls.
      {"a date does not scroll",
       "",
       'N',
       "  /  /    ",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "\r"},
       false,
       "12345678",
       "\r",
       20},
  };
  for (const FieldCase& c : cases) {
    SetUp();
    // Set after SetUp and before the edit, so the case's own insert state is the one in force when
    // EditField starts.
    platform::SetInsertActive(c.insert);
    Type(c.keys);
    std::string value = c.value;
    uint8_t key = 0;
    ASSERT_TRUE(EditField(value, key, c.type, c.mask, c.maxLength)) << c.name;
    EXPECT_EQ(value, c.result) << c.name;
    // For an extended key the last byte is the scan code. A scan code can equal an ordinary
    // character, so the check of ExtendedKey below is needed to tell the two apart.
    EXPECT_EQ(key, static_cast<uint8_t>(c.leavingKey.back())) << c.name;
    EXPECT_EQ(Kit().ExtendedKey, c.leavingKey.size() == 2) << c.name;
    // The final picture, in the accent colours, with the cursor at the
    // field's start and the shape it had before.
    EXPECT_EQ(TextAt(kCol, kLine, c.mask.size()), FillMask(c.result, c.mask)) << c.name;
    // The caller's colours were 14 on 1 (1Eh); even a case left by its very first key must end in
    // the accent colour.
    EXPECT_EQ(AttrAt(kCol, kLine), 0x02) << c.name;
    // The cell just right of the field still holds its dot, also where the value is longer than
    // the mask, as with "abcdefg" in a field of 5.
    EXPECT_EQ(TextAt(kCol + c.mask.size(), kLine, 1), ".") << c.name;
    EXPECT_EQ(WhereX(), kCol);
    EXPECT_EQ(WhereY(), kLine);
    EXPECT_EQ(SaveCursorShape(), 0x0706) << c.name;
  }
}

TEST_F(FieldInput, DateFieldWhileEditing) {
  // The half second before the first key leaves room for the entry snapshot to catch the field
  // untouched, still in the caller's colours.
  int64_t first = TypeAfter(500, "1");
  Type({"2", "\r"});
  size_t entry = SnapshotAfter(0);
  size_t typed = SnapshotAt(first);
  std::string value;
  uint8_t key = 0;
  EditField(value, key, 'N', "  /  /    ");

  const platform::ScreenState& atEntry = Shot(entry);
  // Empty positions are shaded with B0h only while the field is being edited; the final picture
  // checked at the end has blanks there.
  EXPECT_EQ(TextAt(atEntry, kCol, kLine, 10), "\xB0\xB0/\xB0\xB0/\xB0\xB0\xB0\xB0");
  EXPECT_EQ(AttrAt(atEntry, kCol, kLine), 0x1E);  // the caller's colours
  EXPECT_EQ(atEntry.cursorCol + 1, kCol);
  EXPECT_EQ(atEntry.shapeFirst, 6);  // overwrite shape
  EXPECT_EQ(atEntry.shapeLast, 8);

  const platform::ScreenState& afterOne = Shot(typed);
  EXPECT_EQ(TextAt(afterOne, kCol, kLine, 10), "1\xB0/\xB0\xB0/\xB0\xB0\xB0\xB0");
  EXPECT_EQ(AttrAt(afterOne, kCol, kLine), 0x02);  // accent from the first key on
  EXPECT_EQ(afterOne.cursorCol + 1, kCol + 1);

  EXPECT_EQ(value, "12");
  EXPECT_EQ(TextAt(kCol, kLine, 10), "12/  /    ");
}

// A value longer than its field shows the part around the cursor, the
// shade after its end, and the cursor on the character it acts on.
TEST_F(FieldInput, AScrollingFieldShowsThePartAtTheCursor) {
  TypeAfter(500, kEnd);  // starts the field without replacing the value
  int64_t atEnd = TypeAfter(kKeyGapMs, "i");
  int64_t home = TypeAfter(kKeyGapMs, kHome);
  int64_t right = TypeAfter(kKeyGapMs, kRight);
  Type({kEnd, "j"});
  // The value already has its 10 characters, so this key must change neither the value nor the
  // picture.
  int64_t full = TypeAfter(kKeyGapMs, "k");
  int64_t left = TypeAfter(kKeyGapMs, kLeft);
  Type({"\r"});
  size_t entry = SnapshotAfter(0);
  const size_t shots[] = {SnapshotAt(atEnd), SnapshotAt(home), SnapshotAt(right), SnapshotAt(full),
                          SnapshotAt(left)};
  std::string value = "abcdefgh";
  uint8_t key = 0;
  ASSERT_TRUE(EditField(value, key, 'S', "     ", 10));
  EXPECT_EQ(value, "abcdefghij");

  // With 8 characters the cursor stands at offset 8, one past the end, so the 5 cells show offsets
  // 4 to 8: "efgh" and a shade. Once the value is full there is no cell after it; the cursor is
  // drawn on the last character, and Left moves it really onto that character, so the last two
  // pictures are alike.
  const struct {
    size_t shot;
    std::string shown;
    int cursorCol;  // 1-based
  } expect[] = {
      {entry, "efgh\xB0", kCol + 4},     // after the value
      {shots[0], "fghi\xB0", kCol + 4},  // "i" typed at the end
      {shots[1], "abcde", kCol},         // Home
      {shots[2], "abcde", kCol + 1},     // Right: no scroll yet
      {shots[3], "fghij", kCol + 4},     // full: "k" took nothing
      {shots[4], "fghij", kCol + 4},     // Left: on the last character
  };
  for (const auto& e : expect) {
    EXPECT_EQ(TextAt(Shot(e.shot), kCol, kLine, 5), e.shown) << e.shown;
    EXPECT_EQ(Shot(e.shot).cursorCol + 1, e.cursorCol) << e.shown;
  }
  EXPECT_EQ(TextAt(kCol, kLine, 6), "abcde.");  // the final picture, from the start
}

TEST_F(FieldInput, CursorSkipsFixedCharactersAndInsertShape) {
  platform::SetInsertActive(true);
  Type({"1"});
  int64_t two = TypeAfter(kKeyGapMs, "2");
  Type({"\r"});
  size_t shot = SnapshotAt(two);
  std::string value;
  uint8_t key = 0;
  EditField(value, key, 'N', "  /  /    ");
  // "1" and "2" fill offsets 0 and 1, offset 2 is the slash, so the cursor waits at offset 3.
  EXPECT_EQ(Shot(shot).cursorCol + 1, kCol + 3);  // past the slash
  // The insert shape starts at 1 and the overwrite shape at 6; both end at 8.
  EXPECT_EQ(Shot(shot).shapeFirst, 1);
  EXPECT_EQ(Shot(shot).shapeLast, 8);
}

TEST_F(FieldInput, RefusesFieldsOf80OrNoInputPositions) {
  struct Case {
    std::string value, mask;
  } cases[] = {{"", std::string(80, ' ')}, {std::string(80, 'v'), "   "}, {"v", "__/"}};
  for (const Case& c : cases) {
    std::string value = c.value;
    // An arbitrary mark: a refused call must leave both the key and the value as they were.
    uint8_t key = 77;
    EXPECT_FALSE(EditField(value, key, 'S', c.mask));
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(key, 77);
  }
  std::string value = "keep";
  InputField(value, 'S', std::string(80, ' '));  // returns instead of looping for ever
  EXPECT_EQ(value, "keep");
}

TEST_F(FieldInput, InputFieldKeepsEditingUntilEnterOrEsc) {
  // Tab, Up and F2 each end one EditField call, and InputField starts another with the value so
  // far. Only Enter ends the loop here, after "3" was added to the started "2".
  Type({"1", "\t", kUp, kF2, "2", "3", "\r"});
  std::string value;
  InputField(value, 'N', "   ");
  EXPECT_EQ(value, "23");  // each new call starts unstarted: 2 replaced the 1
}

// Esc empties the value only when it leaves the field. After "x" the first Esc merely undoes, so
// Enter then still returns "Bob". A width of 0 behaves as a width of 1.
TEST_F(FieldInput, InputTextEmptiedByEsc) {
  struct Case {
    std::string value;
    int width;
    std::vector<std::string> keys;
    std::string result;
  } cases[] = {
      {"Bob", 10, {"\x1b"}, ""},
      {"Bob", 10, {"x", "\x1b", "\x1b"}, ""},  // undone, then lost
      {"Bob", 10, {"x", "\x1b", "\r"}, "Bob"},
      {"Bob", 10, {kDown, "\t", "!", "\r"}, "!"},
      {"", 0, {"a", "b", "\r"}, "a"},  // one position: the "b" finds it full
      {"", 1, {"a", "b", "\r"}, "a"},
  };
  for (const Case& c : cases) {
    SetUp();
    Type(c.keys);
    std::string value = c.value;
    InputText(value, c.width);
    EXPECT_EQ(value, c.result) << c.value << " " << c.keys.size();
  }
}

TEST_F(FieldInput, F1FromAFieldAndBack) {
  platform::ScreenState before = platform::Screen();
  int64_t f1 = TypeAfter(500, kF1);
  size_t help = SnapshotAt(f1);
  // Sent between F1 and Esc, while the help viewer is open.
  TypeAfter(kKeyGapMs, Paste("zzz"));  // into the help viewer: nothing, not even later in the field
  int64_t esc = TypeAfter(kKeyGapMs, "\x1b");
  size_t back = SnapshotAt(esc);
  Type({"x", "\r"});
  std::string value = "Bob";
  uint8_t key = 0;
  EditField(value, key, 'S', "     ");
  // The "x" replaced "Bob" instead of being appended, so the trip through help did not count as
  // the first key: the field came back still untouched.
  EXPECT_EQ(value, "x");
  EXPECT_EQ(TextAt(Shot(help), 6, 2, 15), "[ Help System ]");
  const platform::ScreenState& field = Shot(back);
  EXPECT_EQ(TextAt(field, kCol, kLine, 5), "Bob\xB0\xB0");
  EXPECT_EQ(field.cursorCol + 1, kCol + 3);
  EXPECT_EQ(field.shapeFirst, 6);
  EXPECT_EQ(TextAt(field, 1, 2, 80), TextAt(before, 1, 2, 80));
  EXPECT_EQ(TextAt(field, 1, 25, 80), TextAt(before, 1, 25, 80));
  EXPECT_EQ(WindowDepth(), 0);
}

// Bursts of arbitrary keys, extended ones with any scan code included,
// never break the field, the window stack or the screen around the field.
TEST_F(FieldInput, ArbitraryKeysNeverBreakAField) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SetUp();
    platform::ScreenState before = platform::Screen();
    // The generator's sequence is fixed by the C++ standard and is used without a distribution, so
    // a failing seed gives the same keys again everywhere.
    std::mt19937 random(seed);
    std::vector<std::string> keys;
    for (int i = 0; i < 150; ++i) {
      uint8_t byte = static_cast<uint8_t>(random() % 256);
      // A zero byte is the prefix of an extended key and cannot stand alone, so it becomes one
      // with a random scan code; about a quarter of the other bytes do too.
      keys.push_back(byte == 0 || random() % 4 == 0 ? Ext(static_cast<uint8_t>(random() % 256))
                                                    : std::string(1, static_cast<char>(byte)));
    }
    // The burst may stop inside a started field or an open window; these close what is open and
    // then leave the field, so InputText returns.
    for (int i = 0; i < 8; ++i) keys.push_back("\x1b");
    Type(keys);
    std::string value = "seed";
    InputText(value, 12);
    EXPECT_LE(value.size(), 12u);
    EXPECT_EQ(WindowDepth(), 0);
    for (int line = 2; line <= 24; ++line) {
      // The field's own line does change; its parts left and right of the field are compared with
      // the dots below.
      if (line == kLine) continue;
      ASSERT_EQ(TextAt(1, line, 80), TextAt(before, 1, line, 80)) << seed << " line " << line;
    }
    EXPECT_EQ(TextAt(1, kLine, kCol - 1), std::string(kCol - 1, '.'));
    // The field covers columns 10 to 21, which leaves 80 - 10 - 11 = 59 dots in columns 22 to 80.
    EXPECT_EQ(TextAt(kCol + 12, kLine, 80 - kCol - 11), std::string(80 - kCol - 11, '.'));
    // A random Enter or Esc can end the edit early, leaving keys in the script that must not reach
    // the next seed's field.
    platform::ClearScriptedKeys();
  }
}

}  // namespace
