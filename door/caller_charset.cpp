#include "door/caller_charset.h"

#include "platform/terminal/console.h"

namespace {

constexpr char kEsc = '\033';
constexpr char kCursorHome[] = "\033[H";
// A sequence still open after this many bytes is not one: what follows is
// text again.
constexpr int kLongestSequence = 64;

// The bytes that act on the door's screen rather than show a glyph (the
// DOS console's controls), and DEL: a UTF-8 caller gets them as they are.
bool StaysControl(unsigned char ch) {
  switch (ch) {
    case 0x00:
    case 0x07:  // bell
    case 0x08:  // backspace
    case 0x09:  // tab
    case 0x0A:  // line feed
    case 0x0D:  // carriage return
    case 0x1B:  // escape, the start of a sequence
    case 0x7F:
      return true;
    default:
      return false;
  }
}

// The next character of the UTF-8 original: as many bytes as it takes, or
// one byte that is not UTF-8 (as Utf8ToCp437 counts them). Empty when there
// is no original (left).
std::string_view NextOriginal(CallerOutputState& state) {
  if (state.originalPos >= state.original.size()) return {};
  std::string_view rest = std::string_view(state.original).substr(state.originalPos);
  uint32_t codePoint = 0;
  size_t length = 0;
  if (platform::ScanUtf8(rest, codePoint, length) != platform::Utf8Scan::kComplete) length = 1;
  state.originalPos += length;
  return rest.substr(0, length);
}

// One character of text (not part of a sequence).
void AppendText(CallerCharset charset, unsigned char ch, std::string_view original, std::string& line) {
  if (charset == CallerCharset::kUtf8 && !original.empty() && !StaysControl(ch)) {
    line += original;
  } else if (charset == CallerCharset::kUtf8 && !StaysControl(ch)) {
    line += platform::Cp437ToUtf8(ch);
  } else {
    line.push_back(static_cast<char>(ch));
  }
}

// One byte of a CSI sequence (ESC [ already sent). False when the byte
// cannot belong to one: the sequence is over and the byte is text.
bool AppendCsiByte(CallerOutputState& state, unsigned char ch, std::string& line) {
  if (ch < 0x20 || ch > 0x7E) return false;
  line.push_back(static_cast<char>(ch));
  if (ch >= 0x40) {  // the final byte
    if (ch == 'J' && state.params == "2") line += kCursorHome;
    state.parse = CallerOutputState::Parse::kText;
  } else if (++state.sequenceBytes > kLongestSequence) {
    state.parse = CallerOutputState::Parse::kText;
  } else if (state.params.size() < 8) {
    state.params.push_back(static_cast<char>(ch));
  }
  return true;
}

}  // namespace

int ConvertForCaller(CallerOutputState& state, CallerCharset charset, std::string_view door,
                     std::string& line) {
  int seen = 0;
  for (size_t at = 0; at < door.size(); ++at) {
    // A CP437 caller gets text as it stands: up to the next escape it goes
    // over in one piece.
    if (charset != CallerCharset::kUtf8 && state.parse == CallerOutputState::Parse::kText &&
        state.originalPos >= state.original.size()) {
      size_t end = door.find(kEsc, at);
      if (end == std::string_view::npos) end = door.size();
      if (end > at) {
        line.append(door.substr(at, end - at));
        seen += static_cast<int>(end - at);
        at = end - 1;
        continue;
      }
    }
    char c = door[at];
    unsigned char ch = static_cast<unsigned char>(c);
    std::string_view original = NextOriginal(state);
    switch (state.parse) {
      case CallerOutputState::Parse::kEscape:
        if (ch == '[') {
          line.push_back(c);
          state.parse = CallerOutputState::Parse::kCsi;
          state.params.clear();
          state.sequenceBytes = 0;
          ++seen;
          continue;
        }
        state.parse = CallerOutputState::Parse::kText;
        if (ch >= 0x20 && ch <= 0x7E) {  // a two-byte sequence
          line.push_back(c);
          ++seen;
          continue;
        }
        break;
      case CallerOutputState::Parse::kCsi:
        if (AppendCsiByte(state, ch, line)) {
          ++seen;
          // The cursor home sent after a clear screen is paced as well.
          if (ch == 'J' && state.params == "2") seen += static_cast<int>(sizeof kCursorHome - 1);
          continue;
        }
        state.parse = CallerOutputState::Parse::kText;
        break;
      case CallerOutputState::Parse::kText:
        break;
    }
    if (c == kEsc) state.parse = CallerOutputState::Parse::kEscape;
    AppendText(charset, ch, original, line);
    ++seen;
  }
  return seen;
}

Utf8Text CheckUtf8Text(std::string_view text) {
  bool multiByte = false;
  size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    uint32_t codePoint = 0;
    size_t length = 0;
    if (platform::ScanUtf8(text.substr(pos), codePoint, length) != platform::Utf8Scan::kComplete)
      return Utf8Text::kOther;
    multiByte = true;
    pos += length;
  }
  return multiByte ? Utf8Text::kUtf8 : Utf8Text::kAscii;
}

std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    uint32_t codePoint = 0;
    size_t length = 0;
    if (platform::ScanUtf8(text.substr(pos), codePoint, length) != platform::Utf8Scan::kComplete) {
      out.push_back('?');
      ++pos;
      continue;
    }
    if (codePoint < 0x80) {
      out.push_back(static_cast<char>(codePoint));
    } else {
      int ch = platform::Cp437FromCodePoint(codePoint);
      out.push_back(ch >= 0 ? static_cast<char>(ch) : '?');
    }
    pos += length;
  }
  return out;
}
