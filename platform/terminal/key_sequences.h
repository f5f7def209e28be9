// The byte sequences terminals send for keys, shared by the local
// keyboard's decoder and the caller's: the PC scan codes of each key (alone
// and with Shift, Ctrl, Alt), the tables from a sequence's final letter or
// number to its key, and the reader of one CSI or SS3 sequence. A new
// terminal's quirk is one row here, and both decoders know it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::keys {

// PC scan codes of one key alone and with Shift, Ctrl and Alt held.
struct PcKey {
  uint8_t plain, shift, ctrl, alt;
};

inline constexpr PcKey kUp{72, 72, 141, 152};
inline constexpr PcKey kDown{80, 80, 145, 160};
inline constexpr PcKey kLeft{75, 75, 115, 155};
inline constexpr PcKey kRight{77, 77, 116, 157};
inline constexpr PcKey kHome{71, 71, 119, 151};
inline constexpr PcKey kEnd{79, 79, 117, 159};
inline constexpr PcKey kPgUp{73, 73, 132, 153};
inline constexpr PcKey kPgDn{81, 81, 118, 161};
inline constexpr PcKey kIns{82, 82, 146, 162};
inline constexpr PcKey kDel{83, 83, 147, 163};
inline constexpr PcKey kBackTab{15, 15, 148, 165};
constexpr PcKey FunctionKey(int n) {  // F1-F10
  return PcKey{static_cast<uint8_t>(58 + n), static_cast<uint8_t>(83 + n), static_cast<uint8_t>(93 + n),
               static_cast<uint8_t>(103 + n)};
}
inline constexpr PcKey kF11{133, 135, 137, 139};
inline constexpr PcKey kF12{134, 136, 138, 140};

// Keys named by the final letter of CSI (ESC [) sequences.
struct LetterKey {
  char final;
  PcKey key;
};
inline constexpr LetterKey kCsiLetterKeys[] = {
    {'A', kUp},
    {'B', kDown},
    {'C', kRight},
    {'D', kLeft},
    {'H', kHome},
    {'F', kEnd},
    {'Z', kBackTab},
    {'P', FunctionKey(1)},
    {'Q', FunctionKey(2)},
    {'R', FunctionKey(3)},
    {'S', FunctionKey(4)},
};

// Keys named by the final letter of SS3 (ESC O) sequences.
inline constexpr LetterKey kSs3Keys[] = {
    {'A', kUp},  {'B', kDown},          {'C', kRight},         {'D', kLeft},          {'H', kHome},
    {'F', kEnd}, {'P', FunctionKey(1)}, {'Q', FunctionKey(2)}, {'R', FunctionKey(3)}, {'S', FunctionKey(4)},
};

// The numeric keypad in application mode sends SS3 and a letter for what
// are plain characters on the PC.
struct LetterChar {
  char final;
  char ch;
};
inline constexpr LetterChar kSs3Keypad[] = {
    {'M', '\r'}, {'X', '='}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'},
    {'n', '.'},  {'o', '/'}, {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'},
    {'t', '4'},  {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};

// Keys named by the number of CSI n ~ sequences (xterm, PuTTY, Linux
// console; 7 and 8 are rxvt's Home and End).
struct NumberKey {
  int number;
  PcKey key;
};
inline constexpr NumberKey kCsiNumberKeys[] = {
    {1, kHome},
    {2, kIns},
    {3, kDel},
    {4, kEnd},
    {5, kPgUp},
    {6, kPgDn},
    {7, kHome},
    {8, kEnd},
    {11, FunctionKey(1)},
    {12, FunctionKey(2)},
    {13, FunctionKey(3)},
    {14, FunctionKey(4)},
    {15, FunctionKey(5)},
    {17, FunctionKey(6)},
    {18, FunctionKey(7)},
    {19, FunctionKey(8)},
    {20, FunctionKey(9)},
    {21, FunctionKey(10)},
    {23, kF11},
    {24, kF12},
};

// The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
inline constexpr PcKey kLinuxConsoleF[] = {FunctionKey(1), FunctionKey(2), FunctionKey(3), FunctionKey(4),
                                           FunctionKey(5)};

// An unfinished sequence longer than this is noise, not a key.
inline constexpr size_t kMaxSequence = 32;

// A CSI or SS3 sequence as read: numeric parameters and the final byte.
struct Sequence {
  int params[4] = {0, 0, 0, 0};
  int paramCount = 0;          // of those four
  int paramsSeen = 0;          // every parameter in the sequence, however many
  bool privateMarker = false;  // parameters starting with < = > ?
  bool intermediates = false;
  unsigned char final = 0;
};

enum class Parse { kComplete, kIncomplete, kMalformed };

// Reads parameter, intermediate and final bytes from `in` at `pos`. On
// kComplete and kMalformed, `length` is the number of bytes that belong to
// the sequence (for kMalformed, everything up to the byte that broke it: a
// control character, or the final byte of a sequence with a parameter after
// its intermediates, such as ESC [ - 1 ; - 1 R, which is dropped whole).
Parse ReadSequence(std::string_view in, size_t pos, Sequence& seq, size_t& length);

// ReadSequence for a key decoder: true for a complete sequence. `used` is
// how far the bytes are taken: to the end of a complete or malformed one;
// for one still arriving nothing (0), or all of `in` once it is given up
// (`givenUp`: no more bytes came in time).
bool TakeSequence(std::string_view in, size_t pos, bool givenUp, Sequence& seq, size_t& used);

}  // namespace platform::keys
