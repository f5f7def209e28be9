// Terminal bytes to PC key bytes, as a table over the dialects of xterm,
// tmux, the Linux console, PuTTY and rxvt.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/keyboard.h"

namespace platform {
namespace {

using namespace std::string_literals;

// Each row is one call of the decoder: terminal goes in as the buffer, pc is what must come out,
// and left is what must still be in the buffer afterwards. A row that gives no left therefore
// demands that the whole input is used up, even where it yields no key.
struct DecodeCase {
  const char* name;
  std::string terminal;
  // True tells the decoder that a pause followed the bytes, so a prefix has to be settled now. A
  // lone ESC with false gives nothing and stays in the buffer; with true it comes out as ESC.
  bool timedOut;
  std::string pc;
  std::string left = "";  // bytes kept for the next read
};

// A PC extended key is two bytes, a zero and a scan code, so Ext(72) is 00h 48h. The s suffix is
// needed: a plain "\0" would convert to an empty string and the zero would be lost. Codes above
// 127, such as 152, go through the cast as the single byte 98h.
std::string Ext(int scan) { return "\0"s + static_cast<char>(scan); }

// Literals such as "\x1b" "c" are split because a hex escape swallows every hex digit after it,
// and inputs that hold a zero need the s suffix. In the modified forms the number after the
// semicolon is one more than a mask of shift 1, ALT 2, CTRL 4 and meta 8: 5 is CTRL, and 7 is 6 +
// 1, CTRL with ALT, where the rows expect ALT to win. Shift with a cursor key gives the plain key,
// but shift with F1 has a code of its own, 84.
const DecodeCase kCases[] = {
    // Ordinary keys.
    {"letters", "aZ5 ", false, "aZ5 "},
    {"ctrl_letters_pass", "\x01\x03\x1a", false, "\x01\x03\x1a"},
    {"tab", "\t", false, "\t"},
    {"del_is_backspace", "\x7f", false, "\b"},
    {"bs_is_backspace", "\b", false, "\b"},
    {"nul_is_ctrl2", "\0"s, false, Ext(3)},
    {"high_bytes_are_characters", "\x80\x9b\xb0\xff", false, "\x80\x9b\xb0\xff"},
    // UTF-8 from the terminal into code page 437.
    {"utf8_e_acute", "\xc3\xa9", false, "\x82"},
    {"utf8_u_umlaut_word", "M\xc3\xbcller", false, "M\x81ller"},
    {"utf8_pound", "\xc2\xa3", false, "\x9c"},
    {"utf8_box_drawing", "\xe2\x95\x90", false, "\xcd"},
    {"utf8_shade", "\xe2\x96\x91", false, "\xb0"},
    {"utf8_not_in_cp437_dropped",
     "a\xe2\x82\xac"
     "b",
     false, "ab"},
    {"utf8_emoji_dropped", "\xf0\x9f\x98\x80x", false, "x"},
    {"utf8_low_glyph_not_a_control", "\xe2\x86\x90", false, ""},
    {"utf8_waits_for_rest", "\xe2\x95", false, "", "\xe2\x95"},
    {"utf8_cut_short_after_pause", "\xe2\x95", true, "\xe2\x95"},
    {"utf8_broken_by_ascii", "\xc3x", false, "\xc3x"},
    {"utf8_overlong_is_bytes", "\xc0\xaf", false, "\xc0\xaf"},
    {"utf8_surrogate_is_bytes", "\xed\xa0\x80", false, "\xed\xa0\x80"},
    // Enter: CR at once, never held for what may follow it.
    {"cr_at_once", "\r", false, "\r"},
    {"cr_after_pause", "\r", true, "\r"},
    {"cr_lf_one_enter", "\r\n", false, "\r"},
    {"cr_nul_one_enter", "\r\0"s, false, "\r"},
    {"cr_lf_lf_enter_and_lf", "\r\n\n", false, "\r\n"},
    {"cr_cr_two_enters", "\r\ra", false, "\r\ra"},
    {"cr_cr_lf_two_enters", "\r\r\n", false, "\r\r"},
    {"cr_letter", "\rx", false, "\rx"},
    {"cr_then_esc_waits", "\r\x1b", false, "\r", "\x1b"},
    {"lf_alone", "\n", false, "\n"},
    {"lf_cr", "\n\r", false, "\n\r"},
    {"nul_alone_is_ctrl2", "a\0"s, false, "a" + Ext(3)},
    // CSI letter forms (xterm, tmux, PuTTY).
    {"csi_up", "\x1b[A", false, Ext(72)},
    {"csi_down", "\x1b[B", false, Ext(80)},
    {"csi_right", "\x1b[C", false, Ext(77)},
    {"csi_left", "\x1b[D", false, Ext(75)},
    {"csi_home", "\x1b[H", false, Ext(71)},
    {"csi_end", "\x1b[F", false, Ext(79)},
    {"csi_shift_tab", "\x1b[Z", false, Ext(15)},
    {"csi_alt_up", "\x1b[1;3A", false, Ext(152)},
    {"csi_ctrl_left", "\x1b[1;5D", false, Ext(115)},
    {"csi_ctrl_right", "\x1b[1;5C", false, Ext(116)},
    {"csi_shift_up_is_up", "\x1b[1;2A", false, Ext(72)},
    {"csi_ctrl_alt_up_is_alt", "\x1b[1;7A", false, Ext(152)},
    {"csi_meta_up_is_alt", "\x1b[1;9A", false, Ext(152)},
    {"csi_f1_modified_shift", "\x1b[1;2P", false, Ext(84)},
    {"csi_alt_f1", "\x1b[1;3P", false, Ext(104)},
    {"csi_ctrl_f4", "\x1b[1;5S", false, Ext(97)},
    // CSI number forms.
    {"csi_1_home", "\x1b[1~", false, Ext(71)},
    {"csi_2_ins", "\x1b[2~", false, Ext(82)},
    {"csi_3_del", "\x1b[3~", false, Ext(83)},
    {"csi_4_end", "\x1b[4~", false, Ext(79)},
    {"csi_5_pgup", "\x1b[5~", false, Ext(73)},
    {"csi_6_pgdn", "\x1b[6~", false, Ext(81)},
    {"csi_7_home_rxvt", "\x1b[7~", false, Ext(71)},
    {"csi_8_end_rxvt", "\x1b[8~", false, Ext(79)},
    {"csi_11_f1", "\x1b[11~", false, Ext(59)},
    {"csi_12_f2", "\x1b[12~", false, Ext(60)},
    {"csi_13_f3", "\x1b[13~", false, Ext(61)},
    {"csi_14_f4", "\x1b[14~", false, Ext(62)},
    {"csi_15_f5", "\x1b[15~", false, Ext(63)},
    {"csi_17_f6", "\x1b[17~", false, Ext(64)},
    {"csi_18_f7", "\x1b[18~", false, Ext(65)},
    {"csi_19_f8", "\x1b[19~", false, Ext(66)},
    {"csi_20_f9", "\x1b[20~", false, Ext(67)},
    {"csi_21_f10", "\x1b[21~", false, Ext(68)},
    {"csi_23_f11", "\x1b[23~", false, Ext(133)},
    {"csi_24_f12", "\x1b[24~", false, Ext(134)},
    {"csi_del_ctrl", "\x1b[3;5~", false, Ext(147)},
    {"csi_pgdn_alt", "\x1b[6;3~", false, Ext(161)},
    {"csi_f1_shift", "\x1b[11;2~", false, Ext(84)},
    {"rxvt_shift_suffix", "\x1b[5$", false, Ext(73)},
    {"rxvt_ctrl_suffix", "\x1b[5^", false, Ext(132)},
    {"csi_16_unknown", "\x1b[16~x", false, "x"},
    {"csi_25_unknown", "\x1b[25~x", false, "x"},
    // SS3 forms (application cursor keys, xterm F1-F4).
    {"ss3_up", "\x1bOA", false, Ext(72)},
    {"ss3_down", "\x1bOB", false, Ext(80)},
    {"ss3_right", "\x1bOC", false, Ext(77)},
    {"ss3_left", "\x1bOD", false, Ext(75)},
    {"ss3_home", "\x1bOH", false, Ext(71)},
    {"ss3_end", "\x1bOF", false, Ext(79)},
    {"ss3_f1", "\x1bOP", false, Ext(59)},
    {"ss3_f2", "\x1bOQ", false, Ext(60)},
    {"ss3_f3", "\x1bOR", false, Ext(61)},
    {"ss3_f4", "\x1bOS", false, Ext(62)},
    {"ss3_modified_f1", "\x1bO3P", false, Ext(104)},
    {"ss3_keypad_enter", "\x1bOM", false, "\r"},
    {"ss3_keypad_digit", "\x1bOq\x1bOy", false, "19"},
    {"ss3_keypad_minus", "\x1bOm", false, "-"},
    // The Linux console's F1-F5.
    {"linux_f1", "\x1b[[A", false, Ext(59)},
    {"linux_f2", "\x1b[[B", false, Ext(60)},
    {"linux_f3", "\x1b[[C", false, Ext(61)},
    {"linux_f4", "\x1b[[D", false, Ext(62)},
    {"linux_f5", "\x1b[[E", false, Ext(63)},
    {"linux_unknown", "\x1b[[Zx", false, "x"},
    // ALT with a key: ESC in front.
    {"alt_c",
     "\x1b"
     "c",
     false, Ext(46)},
    {"alt_d",
     "\x1b"
     "d",
     false, Ext(32)},
    {"alt_t", "\x1bt", false, Ext(20)},
    {"alt_s", "\x1bs", false, Ext(31)},
    {"alt_b",
     "\x1b"
     "b",
     false, Ext(48)},
    {"alt_l", "\x1bl", false, Ext(38)},
    {"alt_shifted_letter", "\x1bL", false, Ext(38)},
    {"alt_digit",
     "\x1b"
     "1\x1b"
     "0",
     false, Ext(120) + Ext(129)},
    {"alt_shifted_digit", "\x1b!", false, Ext(120)},
    {"alt_minus_equals", "\x1b-\x1b=", false, Ext(130) + Ext(131)},
    {"alt_backspace", "\x1b\x7f", false, Ext(14)},
    {"alt_enter", "\x1b\r", false, Ext(28)},
    {"alt_tab", "\x1b\t", false, Ext(165)},
    {"alt_space_is_blank", "\x1b ", false, " "},
    {"esc_then_control", "\x1b\x01", false, "\x1b\x01"},
    {"esc_then_high_byte", "\x1b\xe9", true, "\x1b\xe9"},
    {"esc_then_utf8", "\x1b\xc3\xa9", false, "\x1b\x82"},
    {"alt_f1_putty", "\x1b\x1b[11~", false, Ext(104)},
    {"alt_f1_ss3", "\x1b\x1bOP", false, Ext(104)},
    {"alt_f10_putty", "\x1b\x1b[21~", false, Ext(113)},
    {"alt_up_rxvt", "\x1b\x1b[A", false, Ext(152)},
    {"alt_linux_f1", "\x1b\x1b[[A", false, Ext(104)},
    {"alt_esc", "\x1b\x1bx", false, Ext(1) + "x"},
    // The Esc key: only a pause tells it from the start of a sequence.
    {"esc_waits", "\x1b", false, "", "\x1b"},
    {"esc_after_pause", "\x1b", true, "\x1b"},
    {"esc_esc_waits", "\x1b\x1b", false, "", "\x1b\x1b"},
    {"esc_esc_after_pause", "\x1b\x1b", true, Ext(1)},
    {"esc_bracket_waits", "\x1b[", false, "", "\x1b["},
    {"esc_bracket_after_pause_is_alt", "\x1b[", true, Ext(26)},
    {"esc_o_after_pause_is_alt", "\x1bO", true, Ext(24)},
    {"partial_csi_waits", "\x1b[1;", false, "", "\x1b[1;"},
    {"partial_csi_after_pause_dropped", "\x1b[1;", true, ""},
    {"partial_linux_after_pause_dropped", "\x1b[[", true, ""},
    {"partial_after_key", "a\x1b[2", false, "a", "\x1b[2"},
    // Sequences that are no key are swallowed whole.
    {"focus_in", "\x1b[Ix", false, "x"},
    {"keypad_5", "\x1b[E\x1b[G\x1bOE", false, ""},
    {"sgr_mouse", "\x1b[<0;12;5Mq", false, "q"},
    {"private_reply", "\x1b[?1;2cq", false, "q"},
    {"intermediate", "\x1b[1 qz", false, "z"},
    {"bracketed_paste_markers", "\x1b[200~hi\x1b[201~", false, Ext(200) + "hi" + Ext(201)},
    {"paste_end_alone_swallowed", "\x1b[201~x", false, "x"},
    {"control_breaks_sequence", "\x1b[12\r", true, "\r"},
    {"overlong_sequence", "\x1b[" + std::string(40, '1') + "~z", false, "z"},
    {"overlong_unfinished_dropped", "\x1b[" + std::string(40, '1'), false, ""},
    {"huge_parameter", "\x1b[99999999999999A", false, Ext(72)},
    // Several keys in one read.
    {"mixed",
     "a\x1b[Ab\x1bOPc\x1b"
     "d",
     false, "a" + Ext(72) + "b" + Ext(59) + "c" + Ext(32)},
};

class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, GivesPcKeys) {
  const DecodeCase& c = GetParam();
  // The decoder takes what it has used out of the buffer it is given, so it works on a copy of the
  // row's constant input.
  std::string bytes = c.terminal;
  std::string pc;
  DecodeTerminalInput(bytes, c.timedOut, pc);
  EXPECT_EQ(pc, c.pc);
  // Checking the rest as well as the keys catches a decoder that gives the right key but eats the
  // start of the next sequence, or leaves used bytes to be decoded a second time.
  EXPECT_EQ(bytes, c.left);
}

// The row's name becomes the test's name, so names in the table must be unique and hold only
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Keys, DecodeTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// A CR is Enter as soon as it is read; the LF or NUL of its line end may
// come in the next read and is then dropped, while anything else after it
// is a key of its own.
TEST(KeyDecoder, LineEndSplitAcrossReadsIsOneEnter) {
  const struct {
    const char* name;
    std::string second;  // the next read
    std::string pc;      // what it gives
  } cases[] = {
      {"lf", "\n", ""},
      {"nul", "\0"s, ""},
      {"lf_then_key", "\nq", "q"},
      {"letter", "q", "q"},
      {"second_enter", "\r\n", "\r"},
      {"lf_lf", "\n\n", "\n"},
      {"cursor_key", "\x1b[A", Ext(72)},
  };
  for (const auto& c : cases) {
    // A fresh state for each case keeps a CR remembered from one case from swallowing the LF that
    // opens the next.
    DecoderState state;
    std::string bytes = "\r";
    std::string pc;
    // The CR comes out at once and the buffer is left empty, so only state can carry the fact that
    // an LF or NUL may still belong to it. That is why both calls must get the same object.
    DecodeTerminalInput(bytes, false, pc, state);
    EXPECT_EQ(pc, "\r") << c.name;
    EXPECT_EQ(bytes, "") << c.name;
    // The decoder appends to pc, so it is emptied here to see what the second read gives by
    // itself. For "\n\n" that is one "\n": the first LF ends the Enter already given, the second
    // is a key.
    pc.clear();
    bytes = c.second;
    DecodeTerminalInput(bytes, false, pc, state);
    EXPECT_EQ(pc, c.pc) << c.name;
    EXPECT_EQ(bytes, "") << c.name;
  }
}

// ALT+F1 as PuTTY sends it is six bytes, cut here at each of its five inner places. The cut after
// two bytes is the delicate one: ESC ESC could also be ALT+Esc, and without a pause the decoder
// has to hold it back.
TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  const std::string whole = "\x1b\x1b[11~";
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    std::string bytes = whole.substr(0, cut);
    std::string pc;
    DecodeTerminalInput(bytes, false, pc);
    EXPECT_EQ(pc, "") << cut;
    // The unused prefix stays at the front of the buffer and the next read is added behind it. A
    // caller that replaced the buffer instead would lose the start of the sequence.
    bytes += whole.substr(cut);
    DecodeTerminalInput(bytes, false, pc);
    EXPECT_EQ(pc, Ext(104)) << cut;
    EXPECT_EQ(bytes, "") << cut;
  }
}

// Inside a paste bytes are text: keys and escapes are not acted on, and
// the end marker may arrive in any piece of a read.
TEST(KeyDecoder, PastedBytesAreTextUpToTheEndMarker) {
  // The decoded paste stands between Ext(200) and Ext(201), which take the numbers of the
  // terminal's own markers. A cursor key inside loses its ESC but keeps "[A" as text, while the
  // same bytes after the end marker are a key again. A NUL is dropped, since a zero in the PC
  // stream would make the next character look like a scan code.
  const struct {
    const char* name;
    std::string terminal;
    std::string pc;
  } cases[] = {
      {"cursor_key_inside", "\x1b[200~a\x1b[Ab\x1b[201~", Ext(200) + "a[Ab" + Ext(201)},
      {"line_breaks_and_tab_kept", "\x1b[200~a\r\nb\tc\x1b[201~", Ext(200) + "a\r\nb\tc" + Ext(201)},
      {"nul_dropped", "\x1b[200~a\0b\x1b[201~"s, Ext(200) + "ab" + Ext(201)},
      {"utf8_to_cp437", "\x1b[200~M\xc3\xbcller\x1b[201~", Ext(200) + "M\x81ller" + Ext(201)},
      {"keys_after_the_paste", "\x1b[200~x\x1b[201~\x1b[Ay", Ext(200) + "x" + Ext(201) + Ext(72) + "y"},
  };
  for (const auto& c : cases) {
    DecoderState paste;
    std::string bytes = c.terminal;
    std::string pc;
    DecodeTerminalInput(bytes, false, pc, paste);
    EXPECT_EQ(pc, c.pc) << c.name;
    EXPECT_EQ(bytes, "") << c.name;
    // The end marker must clear the flag, or the keys typed after the paste would be taken as
    // text.
    EXPECT_FALSE(paste.inside) << c.name;
  }

  // The 15 bytes are cut at each inner place: 1 to 5 fall within the start marker, 9 to 13 within
  // the end marker, the others beside the text. How much the first call gives depends on the cut,
  // so pc is not cleared and only the sum of both calls is checked.
  const std::string whole = "\x1b[200~ab\x1b[201~z";
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    DecoderState paste;
    std::string bytes = whole.substr(0, cut);
    std::string pc;
    DecodeTerminalInput(bytes, false, pc, paste);
    bytes += whole.substr(cut);
    DecodeTerminalInput(bytes, false, pc, paste);
    EXPECT_EQ(pc, Ext(200) + "ab" + Ext(201) + "z") << cut;
  }
}

TEST(KeyDecoder, DiscardedPasteLeavesNothingButTheKeysAfterIt) {
  DecoderState paste;
  // No end marker has come yet, so the first call gives the start pair and the text so far, and
  // leaves the state inside the paste.
  std::string bytes = "\x1b[200~abc";
  std::string pc;
  DecodeTerminalInput(bytes, false, pc, paste);
  EXPECT_EQ(pc, Ext(200) + "abc");
  pc.clear();
  // Set between two reads, this affects only what is still to come; what was already decoded is
  // the caller's to drop, as pc.clear() does here. The rest of the text and the Ext(201) of the
  // end marker are both withheld, so "g" is the first thing to come out.
  paste.discard = true;  // type-ahead flushed in the middle of the paste
  bytes = "def\x1b[201~g";
  DecodeTerminalInput(bytes, false, pc, paste);
  EXPECT_EQ(pc, "g");
  EXPECT_FALSE(paste.inside);
  // The end marker also clears the discard flag, so that it covers just the one paste that was
  // interrupted.
  EXPECT_FALSE(paste.discard);
}

// After a pause nothing may stay behind, and the PC stream must stay in
// step: every 0 is followed by a scan code, so a reader never takes a
// character for a scan code.
bool WellFormed(const std::string& pc) {
  for (size_t i = 0; i < pc.size(); ++i) {
    // The byte after a zero is skipped whatever its value, even another zero, so the check fails
    // just when a zero is left without a partner at the end: 0 72 'a' passes, 'a' 0 does not.
    if (pc[i] == '\0') {
      if (i + 1 >= pc.size()) return false;
      ++i;
    }
  }
  return true;
}

TEST(KeyDecoder, AnyThreeBytesAfterEscDecodeCompletelyAfterPause) {
  for (int second = 0; second < 256; ++second) {
    for (int third = 0; third < 256; ++third) {
      // The s suffix makes this string concatenation; with a plain literal the plus would move a
      // pointer by the byte's value.
      std::string bytes = "\x1b"s + static_cast<char>(second) + static_cast<char>(third);
      std::string pc;
      DecodeTerminalInput(bytes, true, pc);
      // ASSERT rather than EXPECT ends the test at the first bad pair, which the message names,
      // instead of reporting up to 65,536 of them.
      ASSERT_EQ(bytes, "") << second << " " << third;
      ASSERT_TRUE(WellFormed(pc)) << second << " " << third;
    }
  }
}

TEST(KeyDecoder, NoiseNeverLeavesAPrefixPending) {
  // Bytes from a simple generator, fed in small reads as a terminal would.
  uint32_t state = 12345;
  // Kept across the whole loop, as unused bytes are between real reads; each new byte is added
  // behind what the decoder left.
  std::string pending;
  std::string pc;
  for (int i = 0; i < 20000; ++i) {
    // The fixed seed and the defined wraparound of unsigned arithmetic give the same bytes on
    // every run, so a failure can be repeated.
    state = state * 1103515245u + 12345u;
    // The byte is taken from bits 16 to 23 because the lowest bits of such a generator repeat
    // after a short period.
    unsigned char b = static_cast<unsigned char>(state >> 16);
    // Plain noise would hold an ESC only about once in 256 bytes. Forcing one in about every fifth
    // place makes the decoder start, break off and restart sequences often.
    if ((state >> 8) % 5 == 0) b = 0x1b;
    pending.push_back(static_cast<char>(b));
    DecodeTerminalInput(pending, false, pc);
    // A sequence that does not end must be given up at some length, or the buffer would grow with
    // each read for as long as no final byte came.
    ASSERT_LE(pending.size(), 40u);
  }
  // The last call reports a pause, so whatever prefix the noise ended on must be settled. As pc
  // has collected the output of every read, the one check after it covers the whole stream.
  DecodeTerminalInput(pending, true, pc);
  EXPECT_EQ(pending, "");
  EXPECT_TRUE(WellFormed(pc));
}

}  // namespace
}  // namespace platform
