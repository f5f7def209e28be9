// The caller's character set and what the door's output becomes on the
// caller's line. The door itself works in code page 437 throughout (texts,
// files, the local screen); only the caller's line differs:
// - CP437 callers get the door's bytes as they are;
// - UTF-8 callers get each character as its Unicode form, from the same
//   table the local console renders with. The bytes that act as controls
//   on the door's screen (NUL, BEL, BS, TAB, LF, CR, ESC) and DEL stay
//   controls, and ANSI sequences pass untouched.
// Either way a clear screen (ESC [ 2 J) is followed by a cursor home, since
// xterm-type terminals, unlike ANSI.SYS and BBS terminals, leave the cursor
// where it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class CallerCharset : uint8_t { kCp437, kUtf8 };

// Where the conversion stands between two pieces of output: an ANSI
// sequence may be split between them.
struct CallerOutputState {
  enum class Parse : uint8_t { kText, kEscape, kCsi } parse = Parse::kText;
  std::string params;     // of the CSI sequence being read
  int sequenceBytes = 0;  // bytes of it so far
  // A UTF-8 original of the text to come (a UTF-8 display file's line, as
  // its CP437 form Utf8ToCp437 gives the door): a UTF-8 caller gets its
  // characters as they are, one for each of the door's characters.
  std::string original;
  size_t originalPos = 0;
};

// Appends the line bytes for the door's bytes to `line`. Returns the
// characters the caller sees: a UTF-8 character counts once, however many
// bytes it takes.
int ConvertForCaller(CallerOutputState& state, CallerCharset charset, std::string_view door,
                     std::string& line);

// What a text is: ASCII only (either set), UTF-8 (at least one multi-byte
// character, every byte from 80h part of a well-formed one), or other
// (code page 437 text).
enum class Utf8Text { kAscii, kUtf8, kOther };
Utf8Text CheckUtf8Text(std::string_view text);

// A UTF-8 text in code page 437, for the door's own screen and for CP437
// callers: one character for each UTF-8 character (or each byte that is not
// UTF-8); a character code page 437 lacks becomes "?".
std::string Utf8ToCp437(std::string_view text);
