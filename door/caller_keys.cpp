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

#include <algorithm>

#include "platform/terminal/console.h"
#include "platform/terminal/key_sequences.h"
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

using platform::keys::Sequence;

// A CSI or SS3 sequence with private markers or intermediates is no key of
// ours (mouse, focus, terminal replies other than the cursor's).
bool Marked(const Sequence& seq) { return seq.privateMarker || seq.intermediates; }

void PushText(CallerKeyReader& reader, uint8_t ch) {
  reader.keys.push_back({CallerKeyKind::kText, ch, 0, 0});
}

void PushScan(CallerKeyReader& reader, uint8_t scan) {
  reader.keys.push_back({CallerKeyKind::kExtended, scan, 0, 0});
}

// The key of a complete CSI sequence.
void CsiKey(CallerKeyReader& reader, const Sequence& seq) {
  if (Marked(seq)) return;
  if (seq.final == 'R' && seq.paramsSeen == 2) {  // ESC [ row ; col R
    reader.keys.push_back({CallerKeyKind::kCursorReport, 0, seq.params[0], seq.params[1]});
    reader.takesNext = "\r";  // some terminals end their report with a CR
    return;
  }
  if (seq.final == 'R' && seq.paramsSeen > 2) return;  // no key has so many: a garbled report
  if (seq.final == '~') {
    for (const platform::keys::NumberKey& entry : platform::keys::kCsiNumberKeys)
      if (seq.paramCount >= 1 && entry.number == seq.params[0]) return PushScan(reader, entry.key.plain);
    return;
  }
  for (const platform::keys::LetterKey& entry : platform::keys::kCsiLetterKeys)
    if (static_cast<unsigned char>(entry.final) == seq.final) return PushScan(reader, entry.key.plain);
}

void Ss3Key(CallerKeyReader& reader, const Sequence& seq) {
  if (Marked(seq)) return;
  for (const platform::keys::LetterKey& entry : platform::keys::kSs3Keys)
    if (static_cast<unsigned char>(entry.final) == seq.final) return PushScan(reader, entry.key.plain);
  for (const platform::keys::LetterChar& entry : platform::keys::kSs3Keypad)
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
    if (f >= 'A' && f <= 'E') PushScan(reader, platform::keys::kLinuxConsoleF[f - 'A'].plain);
    return 4;
  }
  Sequence seq;
  size_t used = 0;
  // A cut sequence that never ended is dropped once the keys settle; one
  // too long for any key is dropped to its final byte, however long.
  if (!platform::keys::TakeSequence(in, 2, settle, seq, used)) {
    if (used >= 2 + platform::keys::kMaxSequence && used == in.size()) reader.inLongSequence = true;
    return used;
  }
  if (introducer == '[') {
    CsiKey(reader, seq);
  } else {
    Ss3Key(reader, seq);
  }
  return used;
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
  if (reader.inLongSequence) {
    // The rest of an overlong sequence: its parameters and intermediates,
    // then its final byte. Anything else ends it and is read as it stands.
    if (c >= 0x20 && c <= 0x3F) return 1;
    reader.inLongSequence = false;
    if (c >= 0x40 && c <= 0x7E) return 1;
  }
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
    // A run of padding (line noise, a client's NUL storm) goes in one step.
    if (in[pos] == '\0' && reader.takesNext.empty() && !reader.inLongSequence) {
      pos = std::min(in.find_first_not_of('\0', pos), in.size());
      continue;
    }
    size_t used = DecodeOne(reader, in.substr(pos), utf8, settle);
    if (used == 0) break;
    pos += used;
  }
  reader.pending.erase(0, pos);
}

}  // namespace

void FeedCallerBytes(CallerKeyReader& reader, std::string_view bytes, bool utf8, int64_t nowMs) {
  if (bytes.empty()) return;
  // An overlong sequence ends where the line paused: what follows a pause
  // is typed, not the rest of a report.
  if (nowMs - reader.lastByteMs >= kCallerKeyPauseMs) reader.inLongSequence = false;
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
