/*
 * Runs four text functions on literal inputs and compares the whole result: capitals at word
 * starts, upper-casing, padding with blanks and merging typed text into a mask. The tests share no
 * state and need no fixture. Empty input is tried for the capitals, the padding and the mask.
 */
#include "screenkit/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProperName, OnlyTheBlankStartsAWord) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"JOHN o'NEIL-SMITH", "John O'neil-smith"},
      {"  mary ann", "  Mary Ann"},
      {"mcDONALD", "Mcdonald"},
      {"3rd STREET", "3rd Street"},
      {"", ""},
      {"a.b C\tDEF", "A.b C\tdef"},            // full stop and tab start no word
      {"\x8E\x41 x\x99Y", "\x8E\x61 X\x99y"},  // bytes above 127 kept, but still break nothing
      {"hELLO  WORLD", "Hello  World"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProperName(c.in), c.out) << c.in;
}

TEST(UpperStr, OnlyAtoZAndArgumentReplaced) {
  // The backtick and the brace stand just outside a to z in ASCII, so a range check off by one
  // would change them.
  std::string text = "abc xyz 09!{}`@\x81\x84\xE1";
  std::string result = UpperStr(text);
  EXPECT_EQ(result, "ABC XYZ 09!{}`@\x81\x84\xE1");
  // UpperStr also changes its argument in place; a caller that still needs the old text must copy
  // it first.
  EXPECT_EQ(text, result);
  std::string full(255, 'q');
  EXPECT_EQ(UpperStr(full), std::string(255, 'Q'));
}

TEST(PadRight, AppendsNeverShortens) {
  EXPECT_EQ(PadRight("abc", 2), "abc");
  EXPECT_EQ(PadRight("", 0), "");
  EXPECT_EQ(PadRight("ab", 5), "ab   ");
  EXPECT_EQ(PadRight("", 255).size(), 255u);
  EXPECT_EQ(PadRight("x", 300).size(), 255u);  // never past 255
}

TEST(FillMask, MergesTextIntoInputPositions) {
  struct Case {
    const char* text;
    const char* mask;
    const char* out;
  } cases[] = {
      {"12251994", "  /  /    ", "12/25/1994"},
      {"1225", "  /  /    ", "12/25/    "},
      {"", "  /  /    ", "  /  /    "},
      {"AB", " _ ", "A B"},
      {"ABCDEF", "   ", "ABC"},  // left-over text dropped
      {"xy", "", ""},
      {"Z", "(_ )", "( Z)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FillMask(c.text, c.mask), c.out) << c.text << " in '" << c.mask << "'";
}

}  // namespace
