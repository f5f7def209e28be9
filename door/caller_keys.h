// The caller's keys: the bytes today's terminals and telnet clients send
// for a key, read as the keys the door expects. Enter may come as CR, CR LF
// (the telnet rule), CR NUL or LF; Backspace as BS or DEL; cursor and
// function keys as ESC sequences, which are one key each and never text; a
// UTF-8 terminal's character as its code page 437 byte. A key cut by a read
// boundary is joined with the rest of it from the next read.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

enum class CallerKeyKind : uint8_t {
  kText,          // a character for the door: CP437, Enter 13, Backspace 8, Esc 27
  kExtended,      // a cursor or function key, as its PC scan code
  kCursorReport,  // the terminal's answer to a cursor position request
};

struct CallerKey {
  CallerKeyKind kind = CallerKeyKind::kText;
  uint8_t code = 0;      // the character, or the scan code
  int row = 0, col = 0;  // kCursorReport: where the terminal's cursor stands
};

// How long the start of a key may wait for its rest. A lone ESC is the Esc
// key once this has passed with nothing after it.
constexpr int64_t kCallerKeyPauseMs = 100;

// Bytes read from the line and not yet taken, and the keys made of them.
struct CallerKeyReader {
  std::string pending;          // the start of a key still arriving
  int64_t lastByteMs = 0;       // when the last byte came
  std::string_view takesNext;   // bytes that belong to the key before (LF after CR)
  bool inLongSequence = false;  // dropping the rest of a sequence too long for a key
  std::deque<CallerKey> keys;   // decoded, in order
};

// Pre: `bytes` came from the line in this order, at `nowMs` on the clock.
// `utf8`: the caller's terminal speaks UTF-8 (otherwise bytes 80h-FFh are
// CP437 characters).
void FeedCallerBytes(CallerKeyReader& reader, std::string_view bytes, bool utf8, int64_t nowMs);

// Settles a key left incomplete for kCallerKeyPauseMs: a lone ESC becomes
// the Esc key, the rest of a cut sequence is dropped.
void SettleCallerKeys(CallerKeyReader& reader, bool utf8, int64_t nowMs);

// Milliseconds until SettleCallerKeys can settle what is pending (0 when
// it can now), or -1 when nothing is pending.
int64_t CallerKeysSettleInMs(const CallerKeyReader& reader, int64_t nowMs);

// The next key, when one is decoded.
bool TakeCallerKey(CallerKeyReader& reader, CallerKey& key);

// The first cursor report among the decoded keys, taken out of them; the
// keys around it stay in order.
bool TakeCursorReport(CallerKeyReader& reader, CallerKey& report);
