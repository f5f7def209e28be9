#include "common/val.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Turbo Pascal's Val: the code is 0 for a whole number, else the 1-based
// position of the first character that is not part of one; the value is
// what the digits before it make.
TEST(Val, TurboPascalRules) {
  struct Case {
    std::string text;
    int code;
    int32_t value;
  } cases[] = {
      {"0", 0, 0},
      {"42", 0, 42},
      {"+42", 0, 42},
      {"-42", 0, -42},
      {"0042", 0, 42},
      // Leading blanks, spaces and tabs alike; never trailing ones.
      {"  42", 0, 42},
      {"\t16", 0, 16},
      {" \t 7", 0, 7},
      {"42 ", 3, 42},
      {"4 2", 2, 4},
      // "$" takes hexadecimal digits, after the sign; eight at most, as 32 bits.
      {"$10", 0, 16},
      {"$1F", 0, 31},
      {"$ff", 0, 255},
      {"-$10", 0, -16},
      {"$7FFFFFFF", 0, INT32_MAX},
      {"$FFFFFFFF", 0, -1},
      {"$100000000", 10, 0},
      {"$", 2, 0},
      {"$G", 2, 0},
      // 32 bits signed, the most negative number included.
      {"2147483647", 0, INT32_MAX},
      {"-2147483648", 0, INT32_MIN},
      {"2147483648", 10, 0},
      {"-2147483649", 11, 0},
      {"99999999999999999999", 10, 0},
      // Nothing to read, or something else first or after.
      {"", 1, 0},
      {"  ", 3, 0},
      {"-", 2, 0},
      {"- 4", 2, 0},
      {"+-4", 2, 0},
      {"x", 1, 0},
      {"x9", 1, 0},
      {"M", 1, 0},
      {"1:", 2, 1},
      {"1e3", 2, 1},
      {"12abc", 3, 12},
      {std::string("5\0", 2), 2, 5},
  };
  for (const Case& c : cases) {
    int32_t value = 123;
    EXPECT_EQ(common::Val(c.text, value), c.code) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

// A drop file's number line: the number at its start, the rest ignored.
TEST(Val, LeadingNumberIgnoresTheRest) {
  struct Case {
    std::string text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"2400", true, 2400},
      {"38400 BPS", true, 38400},
      {"  -5 minutes", true, -5},
      {"\t60", true, 60},
      {"1:", true, 1},
      {"$1F!", true, 31},
      {"", false, 0},
      {"   ", false, 0},
      {"GR", false, 0},
      {"-", false, 0},
      {"99999999999", false, 0},
      {"-2147483648x", true, INT32_MIN},
  };
  for (const Case& c : cases) {
    int32_t value = 123;
    EXPECT_EQ(common::LeadingVal(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

}  // namespace
