// The caller's keys, from tables: a terminal's quirk is one row. What the
// door makes of a key:
// - Enter: CR, CR LF, CR NUL and LF are each one Enter (13), so a client
//   that follows the telnet rule does not leave an LF in the next field.
// - Backspace: BS and DEL (127, PuTTY's and xterm's Backspace) are both 8.
// - ESC alone, with nothing after it for kCallerKeyPauseMs, is Esc (27).
// - A complete ESC sequence is one key: a cursor or function key as its PC
//   scan code, a cursor position report as the position; sequences nobody
//   maps (mouse, focus) are swallowed whole.
// - UTF-8 callers: a multi-byte character becomes its CP437 byte, or is
//   dropped when code page 437 has none; a byte that is not UTF-8 is
//   dropped. CP437 callers: bytes 80h-FFh are characters as they stand.
// - NUL alone is padding, not a key.
#include "door/caller_keys.h"

#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kBackspace = 8;

// Bytes that stand for a key of their own. `takesNext` lists the bytes
// that, coming right after, belong to the same key.
struct ByteKey {
  char byte;
  uint8_t key;
  std::string_view takesNext;
};

constexpr ByteKey kByteKeys[] = {
    {'\r', kEnter, std::string_view("\n\0", 2)},  // CR, CR LF, CR NUL
    {'\n', kEnter, {}},                           // LF alone (Unix clients)
    {'\b', kBackspace, {}},
    {'\x7f', kBackspace, {}},  // DEL: Backspace on PuTTY and xterm
};

// Keys named by the final byte of CSI (ESC [) sequences without a number.
struct FinalKey {
  char final;
  uint8_t scan;
};

constexpr FinalKey kCsiFinalKeys[] = {
    {'A', platform::kScanUp},       {'B', platform::kScanDown},   {'C', platform::kScanRight},
    {'D', platform::kScanLeft},     {'H', platform::kScanHome},   {'F', platform::kScanEnd},
    {'Z', platform::kScanShiftTab}, {'P', platform::kScanF1},     {'Q', platform::kScanF1 + 1},
    {'R', platform::kScanF1 + 2},   {'S', platform::kScanF1 + 3},
};

// Keys named by the final byte of SS3 (ESC O) sequences.
constexpr FinalKey kSs3FinalKeys[] = {
    {'A', platform::kScanUp},     {'B', platform::kScanDown},   {'C', platform::kScanRight},
    {'D', platform::kScanLeft},   {'H', platform::kScanHome},   {'F', platform::kScanEnd},
    {'P', platform::kScanF1},     {'Q', platform::kScanF1 + 1}, {'R', platform::kScanF1 + 2},
    {'S', platform::kScanF1 + 3},
};

// The numeric keypad in application mode: SS3 and a letter for a character.
struct FinalChar {
  char final;
  char ch;
};

constexpr FinalChar kSs3Keypad[] = {
    {'M', '\r'}, {'X', '='}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'},
    {'n', '.'},  {'o', '/'}, {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'},
    {'t', '4'},  {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};

// Keys named by the number of CSI n ~ sequences (xterm, PuTTY, the Linux
// console; 7 and 8 are rxvt's Home and End).
struct NumberKey {
  int number;
  uint8_t scan;
};

constexpr NumberKey kCsiNumberKeys[] = {
    {1, platform::kScanHome},
    {2, platform::kScanIns},
    {3, platform::kScanDel},
    {4, platform::kScanEnd},
    {5, platform::kScanPgUp},
    {6, platform::kScanPgDn},
    {7, platform::kScanHome},
    {8, platform::kScanEnd},
    {11, platform::kScanF1},
    {12, platform::kScanF1 + 1},
    {13, platform::kScanF1 + 2},
    {14, platform::kScanF1 + 3},
    {15, platform::kScanF1 + 4},
    {17, platform::kScanF1 + 5},
    {18, platform::kScanF1 + 6},
    {19, platform::kScanF1 + 7},
    {20, platform::kScanF1 + 8},
    {21, platform::kScanF10},
    {23, 133},
    {24, 134},  // F11, F12
};

// The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
constexpr char kLinuxConsoleFirstF = 'A';
constexpr char kLinuxConsoleLastF = 'E';

// No key's sequence is this long: an unfinished one is noise.
constexpr size_t kLongestSequence = 32;

// A CSI or SS3 sequence as read: the numbers before the final byte.
struct Sequence {
  int params[2] = {0, 0};
  int paramCount = 0;
  bool marked = false;  // private markers or intermediates: no key of ours
  unsigned char final = 0;
};

enum class Parse { kComplete, kIncomplete, kMalformed };

// Pre: `in` starts just after ESC [ or ESC O. `length` gets the bytes of
// the sequence (for kMalformed, those before the byte that broke it).
Parse ReadSequence(std::string_view in, Sequence& seq, size_t& length) {
  for (size_t i = 0; i < in.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c >= '0' && c <= '9') {
      if (seq.paramCount == 0) seq.paramCount = 1;
      int& value = seq.params[seq.paramCount > 2 ? 1 : seq.paramCount - 1];
      if (value < 10000) value = value * 10 + (c - '0');
    } else if (c == ';') {
      seq.paramCount = (seq.paramCount == 0 ? 1 : seq.paramCount) + 1;
    } else if ((c >= 0x3C && c <= 0x3F) || c == ':' || (c >= 0x20 && c <= 0x2F)) {
      seq.marked = true;
    } else if (c >= 0x40 && c <= 0x7E) {
      seq.final = c;
      length = i + 1;
      return Parse::kComplete;
    } else {
      length = i;
      return Parse::kMalformed;
    }
    if (i + 1 >= kLongestSequence) {
      length = i + 1;
      return Parse::kMalformed;
    }
  }
  return Parse::kIncomplete;
}

void PushText(CallerKeyReader& reader, uint8_t ch) {
  reader.keys.push_back({CallerKeyKind::kText, ch, 0, 0});
}

void PushScan(CallerKeyReader& reader, uint8_t scan) {
  reader.keys.push_back({CallerKeyKind::kExtended, scan, 0, 0});
}

// The key of a complete CSI sequence.
void CsiKey(CallerKeyReader& reader, const Sequence& seq) {
  if (seq.marked) return;
  if (seq.final == 'R' && seq.paramCount == 2) {  // ESC [ row ; col R
    reader.keys.push_back({CallerKeyKind::kCursorReport, 0, seq.params[0], seq.params[1]});
    reader.takesNext = "\r";  // some terminals end their report with a CR
    return;
  }
  if (seq.final == '~') {
    for (const NumberKey& entry : kCsiNumberKeys)
      if (seq.paramCount >= 1 && entry.number == seq.params[0]) return PushScan(reader, entry.scan);
    return;
  }
  for (const FinalKey& entry : kCsiFinalKeys)
    if (static_cast<unsigned char>(entry.final) == seq.final) return PushScan(reader, entry.scan);
}

void Ss3Key(CallerKeyReader& reader, const Sequence& seq) {
  if (seq.marked) return;
  for (const FinalKey& entry : kSs3FinalKeys)
    if (static_cast<unsigned char>(entry.final) == seq.final) return PushScan(reader, entry.scan);
  for (const FinalChar& entry : kSs3Keypad)
    if (static_cast<unsigned char>(entry.final) == seq.final)
      return PushText(reader, static_cast<uint8_t>(entry.ch));
}

// Pre: in[0] is ESC. Returns the bytes used, 0 while the key is not
// complete (and `settle` is false).
size_t DecodeEscape(CallerKeyReader& reader, std::string_view in, bool settle) {
  if (in.size() < 2) {
    if (!settle) return 0;
    PushText(reader, kEsc);
    return 1;
  }
  char introducer = in[1];
  if (introducer != '[' && introducer != 'O') {
    PushText(reader, kEsc);  // Esc, and the next byte on its own
    return 1;
  }
  std::string_view rest = in.substr(2);
  if (introducer == '[' && !rest.empty() && rest[0] == '[') {  // the Linux console's F1-F5
    if (rest.size() < 2) return settle ? in.size() : 0;
    char f = rest[1];
    if (f >= kLinuxConsoleFirstF && f <= kLinuxConsoleLastF)
      PushScan(reader, static_cast<uint8_t>(platform::kScanF1 + (f - kLinuxConsoleFirstF)));
    return 4;
  }
  Sequence seq;
  size_t length = 0;
  switch (ReadSequence(rest, seq, length)) {
    case Parse::kIncomplete:
      return settle ? in.size() : 0;  // a cut sequence that never ended is dropped
    case Parse::kMalformed:
      return 2 + length;
    case Parse::kComplete:
      break;
  }
  if (introducer == '[') {
    CsiKey(reader, seq);
  } else {
    Ss3Key(reader, seq);
  }
  return 2 + length;
}

// Pre: in[0] is 80h-FFh and the caller's terminal speaks UTF-8.
size_t DecodeUtf8Key(CallerKeyReader& reader, std::string_view in, bool settle) {
  uint32_t codePoint = 0;
  size_t length = 0;
  switch (platform::ScanUtf8(in, codePoint, length)) {
    case platform::Utf8Scan::kIncomplete:
      return settle ? in.size() : 0;
    case platform::Utf8Scan::kInvalid:
      return 1;  // not UTF-8: dropped, the next byte is read on its own
    case platform::Utf8Scan::kComplete:
      break;
  }
  int ch = platform::Cp437FromCodePoint(codePoint);
  if (ch >= 0) PushText(reader, static_cast<uint8_t>(ch));
  return length;
}

// One key from the front of `in`; returns the bytes used, 0 when the key
// is not complete yet.
size_t DecodeOne(CallerKeyReader& reader, std::string_view in, bool utf8, bool settle) {
  unsigned char c = static_cast<unsigned char>(in[0]);
  if (!reader.takesNext.empty()) {
    bool belongs = reader.takesNext.find(static_cast<char>(c)) != std::string_view::npos;
    reader.takesNext = {};
    if (belongs) return 1;
  }
  for (const ByteKey& entry : kByteKeys) {
    if (static_cast<unsigned char>(entry.byte) == c) {
      PushText(reader, entry.key);
      reader.takesNext = entry.takesNext;
      return 1;
    }
  }
  if (c == kEsc) return DecodeEscape(reader, in, settle);
  if (c == 0) return 1;  // padding
  if (c >= 0x80 && utf8) return DecodeUtf8Key(reader, in, settle);
  PushText(reader, c);
  return 1;
}

void Decode(CallerKeyReader& reader, bool utf8, bool settle) {
  size_t pos = 0;
  std::string_view in(reader.pending);
  while (pos < in.size()) {
    size_t used = DecodeOne(reader, in.substr(pos), utf8, settle);
    if (used == 0) break;
    pos += used;
  }
  reader.pending.erase(0, pos);
}

}  // namespace

void FeedCallerBytes(CallerKeyReader& reader, std::string_view bytes, bool utf8, int64_t nowMs) {
  if (bytes.empty()) return;
  reader.pending.append(bytes);
  reader.lastByteMs = nowMs;
  Decode(reader, utf8, false);
}

void SettleCallerKeys(CallerKeyReader& reader, bool utf8, int64_t nowMs) {
  if (!reader.pending.empty() && nowMs - reader.lastByteMs >= kCallerKeyPauseMs) Decode(reader, utf8, true);
}

int64_t CallerKeysSettleInMs(const CallerKeyReader& reader, int64_t nowMs) {
  if (reader.pending.empty()) return -1;
  int64_t left = reader.lastByteMs + kCallerKeyPauseMs - nowMs;
  return left > 0 ? left : 0;
}

bool TakeCallerKey(CallerKeyReader& reader, CallerKey& key) {
  if (reader.keys.empty()) return false;
  key = reader.keys.front();
  reader.keys.pop_front();
  return true;
}

bool TakeCursorReport(CallerKeyReader& reader, CallerKey& report) {
  for (auto it = reader.keys.begin(); it != reader.keys.end(); ++it) {
    if (it->kind == CallerKeyKind::kCursorReport) {
      report = *it;
      reader.keys.erase(it);
      return true;
    }
  }
  return false;
}
