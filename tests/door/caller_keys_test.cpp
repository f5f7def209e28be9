// The caller's bytes to keys: what terminals and telnet clients send for
// Enter, Backspace, Esc, cursor and function keys and UTF-8 characters, in
// one read and cut across reads.
#include "door/caller_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// A key as a short text: "t13" (text 13), "x72" (scan 72), "r3,7" (report).
std::string Describe(const CallerKey& key) {
  std::string text;
  switch (key.kind) {
    case CallerKeyKind::kText:
      return text.append("t").append(std::to_string(key.code));
    case CallerKeyKind::kExtended:
      return text.append("x").append(std::to_string(key.code));
    case CallerKeyKind::kCursorReport:
      return text.append("r").append(std::to_string(key.row)).append(",").append(std::to_string(key.col));
  }
  return "?";
}

std::vector<std::string> Keys(CallerKeyReader& reader) {
  std::vector<std::string> keys;
  CallerKey key;
  while (TakeCallerKey(reader, key)) keys.push_back(Describe(key));
  return keys;
}

// The bytes arrive in the reads given, 10 ms apart; then the line is quiet
// long enough for anything pending to settle.
std::vector<std::string> Decode(const std::vector<std::string>& reads, bool utf8) {
  CallerKeyReader reader;
  int64_t now = 1000;
  for (const std::string& bytes : reads) {
    FeedCallerBytes(reader, bytes, utf8, now);
    now += 10;
  }
  SettleCallerKeys(reader, utf8, now + kCallerKeyPauseMs);
  return Keys(reader);
}

struct KeyCase {
  const char* name;
  std::vector<std::string> reads;
  bool utf8;
  std::vector<std::string> keys;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class CallerKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CallerKeyTable, Decodes) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(Decode(c.reads, c.utf8), c.keys);
}

const KeyCase kCases[] = {
    // Enter as each client sends it: one Enter, never an LF left over.
    {"cr", {"\r"}, false, {"t13"}},
    {"cr_lf", {"\r\n"}, false, {"t13"}},
    {"cr_nul", {"\r\0"s}, false, {"t13"}},
    {"lf", {"\n"}, false, {"t13"}},
    {"cr_lf_split", {"\r", "\n"}, false, {"t13"}},
    {"answer_cr_lf_then_next_answer", {"b\r\ny\r\n"}, false, {"t98", "t13", "t121", "t13"}},
    {"two_enters_cr_cr", {"\r\r"}, false, {"t13", "t13"}},
    {"lf_lf_two_enters", {"\n\n"}, false, {"t13", "t13"}},
    // Backspace: BS and DEL alike.
    {"bs", {"\b"}, false, {"t8"}},
    {"del", {"\x7f"}, false, {"t8"}},
    {"nul_alone_is_padding", {"a\0b"s}, false, {"t97", "t98"}},
    // Esc alone, after a pause; and Esc before a plain key.
    {"lone_esc", {"\x1b"}, false, {"t27"}},
    {"esc_then_letter", {"\x1bx"}, false, {"t27", "t120"}},
    {"esc_esc", {"\x1b\x1b"}, false, {"t27", "t27"}},
    // Cursor and function keys: one key each, in every dialect.
    {"csi_up", {"\x1b[A"}, false, {"x72"}},
    {"csi_down", {"\x1b[B"}, false, {"x80"}},
    {"csi_right", {"\x1b[C"}, false, {"x77"}},
    {"csi_left", {"\x1b[D"}, false, {"x75"}},
    {"csi_home_end", {"\x1b[H\x1b[F"}, false, {"x71", "x79"}},
    {"ss3_up", {"\x1bOA"}, false, {"x72"}},
    {"ss3_f1_f4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, false, {"x59", "x60", "x61", "x62"}},
    {"csi_tilde_keys", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, false, {"x82", "x83", "x73", "x81"}},
    {"csi_f5_f12", {"\x1b[15~\x1b[21~\x1b[24~"}, false, {"x63", "x68", "x134"}},
    {"modified_arrow", {"\x1b[1;5A"}, false, {"x72"}},
    {"linux_console_f1", {"\x1b[[A"}, false, {"x59"}},
    {"shift_tab", {"\x1b[Z"}, false, {"x15"}},
    {"keypad_enter", {"\x1bOM"}, false, {"t13"}},
    {"csi_split_three_reads", {"\x1b", "[", "A"}, false, {"x72"}},
    {"csi_number_split", {"\x1b[1", "5~x"}, false, {"x63", "t120"}},
    // A cursor position report is not a key at all.
    {"cursor_report", {"\x1b[12;40R"}, false, {"r12,40"}},
    {"cursor_report_split", {"\x1b[3", ";7", "R"}, false, {"r3,7"}},
    {"cursor_report_ended_by_cr", {"\x1b[5;1R\rx\r"}, false, {"r5,1", "t120", "t13"}},
    {"f3_unmodified_is_a_key", {"\x1b[R"}, false, {"x61"}},
    // Sequences nobody maps are swallowed whole, the text after them kept.
    {"mouse_report_swallowed", {"\x1b[<0;10;5Mq"}, false, {"t113"}},
    {"focus_in_swallowed", {"\x1b[Iq"}, false, {"t113"}},
    {"unknown_tilde_swallowed", {"\x1b[99~q"}, false, {"t113"}},
    {"cut_sequence_dropped_after_pause", {"\x1b[1;"}, false, {}},
    {"sequence_broken_by_cr", {"\x1b[1\r"}, false, {"t13"}},
    // Garbled reports are dropped to their last byte, the keys after them kept.
    {"report_negative_numbers", {"\x1b[-1;-1Rab"}, false, {"t97", "t98"}},
    {"report_thirteen_parameters", {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13Rq"}, false, {"t113"}},
    {"report_three_parameters", {"\x1b[1;2;3R\x1b[4;5Rq"}, false, {"r4,5", "t113"}},
    {"report_4kb_one_read", {"\x1b[" + std::string(4096, '7') + ";5Rq"}, false, {"t113"}},
    {"report_4kb_cut_into_reads",
     {"\x1b[" + std::string(2000, '7'), std::string(2096, '7'), ";5R", "q"},
     false,
     {"t113"}},
    {"overlong_sequence_ended_by_cr", {"\x1b[" + std::string(100, '1') + "\rq"}, false, {"t13", "t113"}},
    // CP437 callers: bytes from 80h are characters as they are.
    {"cp437_high_bytes", {"\x82\xe9"}, false, {"t130", "t233"}},
    {"cp437_utf8_looking_bytes_stay", {"\xc3\xa9"}, false, {"t195", "t169"}},
    // UTF-8 callers: a character is one key, its CP437 code.
    {"utf8_e_acute", {"\xc3\xa9"}, true, {"t130"}},
    {"utf8_box_and_shade", {"\xe2\x95\x90\xe2\x96\x91"}, true, {"t205", "t176"}},
    {"utf8_nbsp_is_255", {"\xc2\xa0"}, true, {"t255"}},
    {"utf8_split_two_reads", {"\xc3", "\xa9"}, true, {"t130"}},
    {"utf8_split_three_reads", {"\xe2", "\x94", "\x80"}, true, {"t196"}},
    {"utf8_unmapped_dropped", {"a\xe2\x82\xacz"}, true, {"t97", "t122"}},  // the euro sign
    {"utf8_emoji_dropped", {"\xf0\x9f\x98\x80!"}, true, {"t33"}},
    {"utf8_stray_continuation_dropped", {"\xa9x"}, true, {"t120"}},
    {"utf8_cut_by_ascii", {"\xc3y"}, true, {"t121"}},
    {"utf8_lead_alone_dropped_after_pause", {"\xe2\x94"}, true, {}},
    {"utf8_overlong_dropped", {"\xc0\xafk"}, true, {"t107"}},
    {"utf8_ascii_and_keys", {"A\x1b[A\r\n"}, true, {"t65", "x72", "t13"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CallerKeyTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(CallerKeys, EscWaitsForThePauseBeforeItIsEsc) {
  CallerKeyReader reader;
  FeedCallerBytes(reader, "\x1b", false, 1000);
  EXPECT_TRUE(Keys(reader).empty());
  EXPECT_EQ(CallerKeysSettleInMs(reader, 1040), kCallerKeyPauseMs - 40);
  SettleCallerKeys(reader, false, 1000 + kCallerKeyPauseMs - 1);
  EXPECT_TRUE(Keys(reader).empty());
  // The rest of a sequence within the pause still makes one key.
  FeedCallerBytes(reader, "[B", false, 1090);
  EXPECT_EQ(Keys(reader), std::vector<std::string>{"x80"});
  EXPECT_EQ(CallerKeysSettleInMs(reader, 1100), -1);

  FeedCallerBytes(reader, "\x1b", false, 2000);
  SettleCallerKeys(reader, false, 2000 + kCallerKeyPauseMs);
  EXPECT_EQ(Keys(reader), std::vector<std::string>{"t27"});
  EXPECT_EQ(CallerKeysSettleInMs(reader, 2200), -1);
}

TEST(CallerKeys, AKeyAfterEnterIsNotTakenAsItsLineFeed) {
  CallerKeyReader reader;
  FeedCallerBytes(reader, "\r", false, 1000);
  FeedCallerBytes(reader, "a\n", false, 1500);
  EXPECT_EQ(Keys(reader), (std::vector<std::string>{"t13", "t97", "t13"}));
}

TEST(CallerKeys, EndlessNoiseIsNeverHeldAsOneKey) {
  CallerKeyReader reader;
  FeedCallerBytes(reader, "\x1b[" + std::string(200, '1'), false, 1000);
  EXPECT_LT(reader.pending.size(), 40u);
  // A letter straight after ends the noise as its final byte; one typed
  // after a pause is a key.
  FeedCallerBytes(reader, "z", false, 1001);
  EXPECT_TRUE(Keys(reader).empty());
  FeedCallerBytes(reader, "\x1b[" + std::string(200, '1'), false, 2000);
  FeedCallerBytes(reader, "z", false, 2000 + kCallerKeyPauseMs);
  EXPECT_EQ(Keys(reader), std::vector<std::string>{"t122"});
}

// Enter needs no follower to be Enter: it is a key as soon as its first
// byte is read, with nothing left pending; the LF or NUL a client sends
// after the CR, in the same read or the next, is dropped.
TEST(CallerKeys, EnterIsAKeyAtOnce) {
  struct EnterCase {
    std::vector<std::string> reads;
    std::vector<std::string> keys;
  };
  const EnterCase cases[] = {
      {{"\r"}, {"t13"}},
      {{"\r\n"}, {"t13"}},
      {{"\r\0"s}, {"t13"}},
      {{"\n"}, {"t13"}},
      {{"\r", "\n"}, {"t13"}},
      {{"\r", "\0"s}, {"t13"}},
      {{"\r", "\r"}, {"t13", "t13"}},
      {{"\n", "\n"}, {"t13", "t13"}},
  };
  for (const EnterCase& c : cases) {
    CallerKeyReader reader;
    std::vector<std::string> keys;
    int64_t now = 1000;
    for (const std::string& bytes : c.reads) {
      FeedCallerBytes(reader, bytes, false, now++);
      EXPECT_EQ(CallerKeysSettleInMs(reader, now), -1)
          << "something held after " << testing::PrintToString(bytes);
      for (const std::string& key : Keys(reader)) keys.push_back(key);
    }
    EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.reads);
  }
}

}  // namespace
