// What a caller's line carries for the door's bytes: CP437 as it is, or
// UTF-8 from the local console's table with controls and ANSI sequences
// kept; a cursor home after every clear screen.
#include "door/caller_charset.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace std::string_literals;

std::string ForCaller(CallerCharset charset, std::string_view door) {
  CallerOutputState state;
  std::string line;
  ConvertForCaller(state, charset, door, line);
  return line;
}

struct OutputCase {
  const char* name;
  std::string door;
  std::string utf8;  // what a UTF-8 caller receives
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

class Utf8OutputTable : public ::testing::TestWithParam<OutputCase> {};

TEST_P(Utf8OutputTable, Converts) {
  const OutputCase& c = GetParam();
  EXPECT_EQ(ForCaller(CallerCharset::kUtf8, c.door), c.utf8);
}

const OutputCase kOutputCases[] = {
    {"ascii", "Your Answer (A-D): ", "Your Answer (A-D): "},
    {"double_box", "\xc9\xcd\xbb\xba\xc8\xbc", "\u2554\u2550\u2557\u2551\u255a\u255d"},
    {"single_box", "\xda\xc4\xbf\xb3\xc0\xd9", "\u250c\u2500\u2510\u2502\u2514\u2518"},
    {"shades_and_blocks", "\xb0\xb1\xb2\xdb\xdc\xdf", "\u2591\u2592\u2593\u2588\u2584\u2580"},
    {"accents", "\x82\x81\x84\xa4", "\u00e9\u00fc\u00e4\u00f1"},
    {"char_255_nbsp", "\xff", "\u00a0"},
    {"char_127_stays_del", "\x7f", "\x7f"},
    // 0-31: the controls of the door's screen stay controls...
    {"controls_kept", "a\r\n\b\t\a\0b"s, "a\r\n\b\t\a\0b"s},
    // ...the rest print as the PC shows them.
    {"low_glyphs", "\x01\x03\x14\x16\x18\x19\x1a", "\u263a\u2665\u00b6\u25ac\u2191\u2193\u2192"},
    {"form_feed_is_a_glyph", "\x0c", "\u2640"},
    // ANSI sequences pass untouched, also split between writes (below).
    {"colour_sequence", "\033[1;37m\xdb\033[0m", "\033[1;37m\u2588\033[0m"},
    {"cursor_sequence", "\033[1;71H\xfe", "\033[1;71H\u25a0"},
    {"clear_screen_homes", "\033[2J", "\033[2J\033[H"},
    {"clear_then_text", "\033[0m\033[40m\033[2J\xc9", "\033[0m\033[40m\033[2J\033[H\u2554"},
    {"clear_to_end_of_line_not_homed", "\033[K\033[J\033[0J", "\033[K\033[J\033[0J"},
    {"two_byte_escape", "\033c\xb0", "\033c\u2591"},
    {"broken_sequence_text_after", "\033[1\xb0", "\033[1\u2591"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Utf8OutputTable, ::testing::ValuesIn(kOutputCases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(CallerCharset, Cp437CallersGetTheBytesAsTheyAreWithAHomeAfterAClear) {
  std::string all;
  for (int ch = 0; ch < 256; ++ch) all.push_back(static_cast<char>(ch));
  all.erase(27, 1);  // no escape: the bytes after it would be a sequence
  EXPECT_EQ(ForCaller(CallerCharset::kCp437, all), all);
  EXPECT_EQ(ForCaller(CallerCharset::kCp437, "\033[2J\033[1;33m\xc9"), "\033[2J\033[H\033[1;33m\xc9");
}

TEST(CallerCharset, ASequenceSplitBetweenWritesIsStillOne) {
  // A display file goes out a byte at a time.
  CallerOutputState state;
  std::string line;
  for (char c : "\033[2J\xb3"s) ConvertForCaller(state, CallerCharset::kUtf8, std::string_view(&c, 1), line);
  EXPECT_EQ(line, "\033[2J\033[H\u2502");
}

TEST(CallerCharset, CountsCharactersAsTheCallerSeesThem) {
  CallerOutputState state;
  std::string line;
  EXPECT_EQ(ConvertForCaller(state, CallerCharset::kUtf8, "\xc9\xcd\xcd\xbb\r\n", line), 6);
  EXPECT_EQ(line.size(), 14u);
}

TEST(CallerCharset, AUtf8OriginalGoesOutAsItIs) {
  // A UTF-8 display file's line: the door writes its CP437 form, the caller
  // gets the file's own characters, also those code page 437 lacks.
  const std::string original = "\u2554\u2550 \u20ac5 \U0001F37A\033[2J\u00e9\xff!";
  const std::string door = Utf8ToCp437(original);
  ASSERT_EQ(door, "\xc9\xcd ?5 ?\033[2J\x82?!");
  CallerOutputState state;
  state.original = original;
  std::string line;
  // Written in two pieces, cut inside the sequence.
  int seen = ConvertForCaller(state, CallerCharset::kUtf8, door.substr(0, 8), line);
  seen += ConvertForCaller(state, CallerCharset::kUtf8, door.substr(8), line);
  EXPECT_EQ(line, "\u2554\u2550 \u20ac5 \U0001F37A\033[2J\033[H\u00e9\xff!");
  // The cursor home after the clear screen is three more on the line.
  EXPECT_EQ(seen, static_cast<int>(door.size()) + 3);
  // Past the original the table takes over again.
  line.clear();
  ConvertForCaller(state, CallerCharset::kUtf8, "\xb0", line);
  EXPECT_EQ(line, "\u2591");
}

TEST(CallerCharset, RecognisesUtf8Text) {
  struct Case {
    std::string text;
    Utf8Text kind;
  };
  const Case cases[] = {
      {"plain ASCII is either", Utf8Text::kAscii},
      {"\u2554\u2550\u2557 caf\u00e9", Utf8Text::kUtf8},
      {"\xc9\xcd\xbb CP437 box", Utf8Text::kOther},
      // A CP437 shade run: DB B2 looks like UTF-8, B1 does not.
      {"\xdb\xb2\xb1\xb0", Utf8Text::kOther},
      {"\u2500 then a stray \x80", Utf8Text::kOther},
      {"\u2500\xe2\x94", Utf8Text::kOther},  // cut at the end
      {"\xed\xa0\x80", Utf8Text::kOther},    // a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(CheckUtf8Text(c.text), c.kind) << c.text;
}

TEST(CallerCharset, Utf8TextInCp437) {
  EXPECT_EQ(Utf8ToCp437("\u2554\u2550\u2557 caf\u00e9 \u20ac"), "\xc9\xcd\xbb caf\x82 ?");
}

}  // namespace
