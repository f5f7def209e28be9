// Terminal input to PC key codes. Terminals send escape sequences for the
// cursor and function keys, in several dialects (xterm, tmux, the Linux
// console, PuTTY, rxvt); the programs expect what the PC BIOS delivers: an
// ordinary key as its character, any other key as 0 followed by its scan
// code. All dialects are described by the tables below.
//
// Choices a sysop on a Linux terminal expects:
// - Backspace sends 7Fh on most terminals and 08h on some: both are the PC
//   Backspace key, 8. The Delete key (CSI 3~) is 0,83.
// - Enter sends CR, and CR is Enter at once; an LF or NUL right after it
//   (CR LF from pasted or piped text, CR NUL) belongs to the same Enter.
// - NUL (Ctrl+@) is the PC's Ctrl+2, 0,3, so it can never be mistaken for
//   the start of an extended key.
// - ESC in front of a key is ALT with that key; ESC alone, after a short
//   pause, is the Esc key.
// - Text typed in a UTF-8 terminal arrives as UTF-8: a character that code
//   page 437 has (80h-FFh) becomes its CP437 byte, one it lacks is dropped.
//   Bytes 80h-FFh that are not UTF-8 pass unchanged as CP437 characters,
//   never as controls.
// - Sequences nobody maps (focus and mouse reports, keypad 5, F13 and up)
//   are swallowed whole and never show up as stray characters.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/console.h"
#include "platform/terminal/key_sequences.h"
#include "platform/terminal/keyboard.h"

namespace platform {

namespace {

using namespace keys;

constexpr unsigned char kEsc = 0x1B;

// ALT with an ordinary key: the PC gives 0 and the key's scan code (US
// layout; a shifted character gives the code of its key).
struct AltChar {
  char ch;
  uint8_t scan;
};
constexpr AltChar kAltChars[] = {
    {'a', 30},  {'b', 48},  {'c', 46},  {'d', 32},  {'e', 18},  {'f', 33},    {'g', 34},  {'h', 35},
    {'i', 23},  {'j', 36},  {'k', 37},  {'l', 38},  {'m', 50},  {'n', 49},    {'o', 24},  {'p', 25},
    {'q', 16},  {'r', 19},  {'s', 31},  {'t', 20},  {'u', 22},  {'v', 47},    {'w', 17},  {'x', 45},
    {'y', 21},  {'z', 44},  {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123},   {'5', 124}, {'6', 125},
    {'7', 126}, {'8', 127}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131},   {'[', 26},  {']', 27},
    {';', 39},  {'\'', 40}, {'`', 41},  {'\\', 43}, {',', 51},  {'.', 52},    {'/', 53},  {'!', 120},
    {'@', 121}, {'#', 122}, {'$', 123}, {'%', 124}, {'^', 125}, {'&', 126},   {'*', 127}, {'(', 128},
    {')', 129}, {'_', 130}, {'+', 131}, {'{', 26},  {'}', 27},  {':', 39},    {'"', 40},  {'~', 41},
    {'|', 43},  {'<', 51},  {'>', 52},  {'?', 53},  {'\b', 14}, {'\x7f', 14}, {'\r', 28}, {'\t', 165},
};
constexpr uint8_t kScanAltEsc = 1;
constexpr uint8_t kScanCtrl2 = 3;

// Bracketed paste: CSI 200 ~ starts the pasted text, CSI 201 ~ ends it.
constexpr int kPasteStartNumber = 200;
constexpr std::string_view kPasteEndMarker = "\x1b[201~";

enum Modifier : unsigned { kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8 };

uint8_t ScanWithModifiers(const PcKey& key, unsigned mods) {
  // The BIOS looks at Alt first, then Ctrl, then Shift.
  if (mods & (kAlt | kMeta)) return key.alt;
  if (mods & kCtrl) return key.ctrl;
  if (mods & kShift) return key.shift;
  return key.plain;
}

void EmitScan(std::string& out, uint8_t scan) {
  out.push_back('\0');
  out.push_back(static_cast<char>(scan));
}

const AltChar* FindAltChar(unsigned char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  for (const AltChar& entry : kAltChars) {
    if (static_cast<unsigned char>(entry.ch) == c) return &entry;
  }
  return nullptr;
}

// The modifier bits of xterm's "1;m" parameter (m = 1 + bits).
unsigned ModifiersFrom(int param) { return param > 1 ? static_cast<unsigned>(param - 1) : 0; }

// Decodes a CSI sequence whose '[' is at in[pos]; `mods` holds the
// modifiers already known (ALT from a leading ESC).
size_t DecodeCsi(std::string_view in, size_t pos, unsigned mods, bool timedOut, std::string& out,
                 DecoderState& state) {
  size_t start = pos + 1;
  if (start < in.size() && in[start] == '[') {  // Linux console F1-F5
    if (start + 1 >= in.size()) return timedOut ? in.size() : 0;
    unsigned char c = static_cast<unsigned char>(in[start + 1]);
    if (c >= 'A' && c <= 'E') EmitScan(out, ScanWithModifiers(kLinuxConsoleF[c - 'A'], mods));
    return start + 2;
  }
  Sequence seq;
  size_t end = 0;
  if (!TakeSequence(in, start, timedOut, seq, end)) return end;
  if (seq.privateMarker || seq.intermediates) return end;
  unsigned char f = seq.final;
  if (f == '~' && seq.paramCount == 1 && seq.params[0] == kPasteStartNumber) {
    EmitScan(out, kScanPasteStart);
    state.inside = true;
    state.discard = false;
    return end;
  }
  if (f == '~' || f == '$' || f == '^' || f == '@') {
    unsigned all = mods;
    if (f == '~' && seq.paramCount >= 2) all |= ModifiersFrom(seq.params[1]);
    if (f == '$') all |= kShift;  // rxvt
    if (f == '^') all |= kCtrl;
    if (f == '@') all |= kCtrl | kShift;
    for (const NumberKey& entry : kCsiNumberKeys) {
      if (seq.paramCount >= 1 && entry.number == seq.params[0]) {
        EmitScan(out, ScanWithModifiers(entry.key, all));
        break;
      }
    }
    return end;
  }
  for (const LetterKey& entry : kCsiLetterKeys) {
    if (static_cast<unsigned char>(entry.final) == f) {
      unsigned all = mods;
      if (seq.paramCount >= 2) all |= ModifiersFrom(seq.params[1]);
      EmitScan(out, ScanWithModifiers(entry.key, all));
      break;
    }
  }
  return end;
}

// Decodes an SS3 sequence whose 'O' is at in[pos].
size_t DecodeSs3(std::string_view in, size_t pos, unsigned mods, bool timedOut, std::string& out) {
  Sequence seq;
  size_t end = 0;
  if (!TakeSequence(in, pos + 1, timedOut, seq, end)) return end;
  if (seq.privateMarker || seq.intermediates) return end;
  unsigned all = mods;
  if (seq.paramCount >= 1) all |= ModifiersFrom(seq.params[seq.paramCount - 1]);
  for (const LetterKey& entry : kSs3Keys) {
    if (static_cast<unsigned char>(entry.final) == seq.final) {
      EmitScan(out, ScanWithModifiers(entry.key, all));
      return end;
    }
  }
  for (const LetterChar& entry : kSs3Keypad) {
    if (static_cast<unsigned char>(entry.final) == seq.final) {
      out.push_back(entry.ch);
      return end;
    }
  }
  return end;
}

// ESC with what follows it: a sequence, ALT with a key, or the Esc key.
size_t DecodeEscape(std::string_view in, bool timedOut, std::string& out, DecoderState& state) {
  if (in.size() < 2) {
    if (!timedOut) return 0;
    out.push_back(static_cast<char>(kEsc));
    return 1;
  }
  unsigned char next = static_cast<unsigned char>(in[1]);
  size_t sequenceAt = 1;
  unsigned mods = 0;
  if (next == kEsc) {  // ESC ESC: ALT with a sequence (PuTTY, rxvt), or ALT+Esc
    if (in.size() < 3) {
      if (!timedOut) return 0;
      EmitScan(out, kScanAltEsc);
      return 2;
    }
    unsigned char third = static_cast<unsigned char>(in[2]);
    if (third != '[' && third != 'O') {
      EmitScan(out, kScanAltEsc);
      return 2;
    }
    sequenceAt = 2;
    mods = kAlt;
    next = third;
  }
  if ((next == '[' || next == 'O') && in.size() == sequenceAt + 1) {
    // ESC [ and ESC O also are ALT+[ and ALT+O; only a pause tells.
    if (!timedOut) return 0;
    if (sequenceAt == 2) {
      EmitScan(out, kScanAltEsc);
      return 1 + DecodeEscape(in.substr(1), true, out, state);
    }
    EmitScan(out, FindAltChar(next)->scan);
    return 2;
  }
  if (next == '[') return DecodeCsi(in, sequenceAt, mods, timedOut, out, state);
  if (next == 'O') return DecodeSs3(in, sequenceAt, mods, timedOut, out);
  if (next == ' ') {  // ALT+Space is a plain blank on the PC
    out.push_back(' ');
    return 2;
  }
  if (const AltChar* alt = FindAltChar(next)) {
    EmitScan(out, alt->scan);
    return 2;
  }
  // Nothing that ALT changes: the Esc key, and the next byte on its own.
  out.push_back(static_cast<char>(kEsc));
  return 1;
}

// A byte 80h-FFh: a UTF-8 character, or a CP437 character of its own. The
// way back to code page 437 is the renderer's table, so input and output
// agree.
size_t DecodeHighByte(std::string_view in, bool timedOut, std::string& out) {
  uint32_t codePoint = 0;
  size_t length = 0;
  Utf8Scan scan = ScanUtf8(in, codePoint, length);
  if (scan == Utf8Scan::kIncomplete && !timedOut) return 0;  // the rest may be on its way
  if (scan != Utf8Scan::kComplete) {
    out.push_back(in[0]);
    return 1;
  }
  int ch = Cp437FromCodePoint(codePoint);
  if (ch >= 0) out.push_back(static_cast<char>(ch));
  return length;  // a character the PC cannot type is dropped
}

// Pre: inside a state. One pasted character (or the end marker) from the
// front of `in`; returns the bytes used, 0 when the rest may be on its way.
size_t DecodePasted(std::string_view in, bool timedOut, std::string& out, DecoderState& state) {
  unsigned char c = static_cast<unsigned char>(in[0]);
  if (c == kEsc) {
    std::string_view end = kPasteEndMarker;
    if (in.substr(0, end.size()) == end) {
      if (!state.discard) EmitScan(out, kScanPasteEnd);
      state.inside = false;
      state.discard = false;
      return end.size();
    }
    if (in.size() < end.size() && end.substr(0, in.size()) == in && !timedOut) return 0;
    return 1;  // an escape inside pasted text is no key: dropped
  }
  if (c == 0) return 1;
  if (c >= 0x80) return DecodeHighByte(in, timedOut, out);
  out.push_back(static_cast<char>(c));
  return 1;
}

// One key (or one swallowed sequence) from the front of `in`; returns the
// bytes used, 0 when the key is not complete yet.
size_t DecodeOne(std::string_view in, bool timedOut, std::string& out, DecoderState& state) {
  unsigned char c = static_cast<unsigned char>(in[0]);
  if (c == kEsc) return DecodeEscape(in, timedOut, out, state);
  if (c == '\r') {
    out.push_back('\r');
    state.afterEnter = true;
    return 1;
  }
  if (c == 0x7F || c == '\b') {
    out.push_back('\b');
    return 1;
  }
  if (c == 0) {
    EmitScan(out, kScanCtrl2);
    return 1;
  }
  if (c >= 0x80) return DecodeHighByte(in, timedOut, out);
  out.push_back(static_cast<char>(c));
  return 1;
}

}  // namespace

void DecodeTerminalInput(std::string& bytes, bool escapeTimedOut, std::string& pcOut, DecoderState& state) {
  size_t pos = 0;
  std::string dropped;
  while (pos < bytes.size()) {
    std::string_view rest = std::string_view(bytes).substr(pos);
    if (state.afterEnter && !state.inside) {
      // The line end's second byte, if it is one, is no key of its own.
      state.afterEnter = false;
      if (rest[0] == '\n' || rest[0] == '\0') {
        ++pos;
        continue;
      }
    }
    size_t used = state.inside ? DecodePasted(rest, escapeTimedOut, state.discard ? dropped : pcOut, state)
                               : DecodeOne(rest, escapeTimedOut, pcOut, state);
    if (used == 0) break;
    pos += used;
  }
  bytes.erase(0, pos);
}

void DecodeTerminalInput(std::string& bytes, bool escapeTimedOut, std::string& pcOut) {
  DecoderState state;
  DecodeTerminalInput(bytes, escapeTimedOut, pcOut, state);
}

}  // namespace platform
