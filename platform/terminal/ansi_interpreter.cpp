// The door's local standard output: an interpreter with the semantics of
// MS-DOS ANSI.SYS feeding the screen model, so the cursor can be read back
// after every character. ANSI.SYS, not xterm, is the reference: colours
// are AND/OR masks on the attribute byte, wrap is immediate, LF does not
// return the carriage, and bytes 80h-FFh are always characters.
#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/terminal/console.h"
#include "platform/terminal/tty_output.h"

namespace platform {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kMaxParams = 16;
constexpr int kMaxParamValue = 9999;
// A sequence still open after this many bytes is noise: dropped, and the
// bytes after it are text again. Long enough for ANSI.SYS's quoted key
// strings, which are swallowed (never acted on).
constexpr int kMaxSequenceBytes = 256;

enum class ParseState { kText, kEscape, kCsi, kQuoted };

struct AnsiParser {
  ParseState state = ParseState::kText;
  int params[kMaxParams] = {};
  int paramCount = 0;  // index of the parameter being read
  char privateMark = 0;
  char quote = 0;
  int sequenceBytes = 0;
  int savedCol = 0;
  int savedRow = 0;
  bool wrap = true;
};

AnsiParser g_parser;

// SGR parameters as ANSI.SYS applies them: attribute = (attribute AND and)
// OR or. Parameters not listed change nothing.
struct SgrMask {
  int param;
  uint8_t andMask;
  uint8_t orMask;
};

constexpr SgrMask kSgrMasks[] = {
    {0, 0x00, 0x07},  // all off: light grey on black
    {1, 0xFF, 0x08},  // bold: high-intensity foreground
    {4, 0xF8, 0x01},  // underline: shows as blue on a colour screen
    {5, 0xFF, 0x80},  // blink (bright background in iCE colour art)
    {7, 0xF8, 0x70},  // reverse: black on light grey
    {8, 0x88, 0x00},  // concealed: black on black
};

// ANSI colour order (red = 1, blue = 4) to PC order (blue = 1, red = 4).
uint8_t AnsiToPcColor(int ansi) {
  return static_cast<uint8_t>(((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2));
}

void ApplySgrParam(int param) {
  // The current colours are not shown on screen, so changing them needs no
  // new screen generation.
  uint8_t& attr = Screen().textAttr;
  if (param >= 30 && param <= 37) {
    attr = static_cast<uint8_t>((attr & 0xF8) | AnsiToPcColor(param - 30));
  } else if (param >= 40 && param <= 47) {
    attr = static_cast<uint8_t>((attr & 0x8F) | (AnsiToPcColor(param - 40) << 4));
  } else {
    for (const SgrMask& mask : kSgrMasks)
      if (mask.param == param) attr = static_cast<uint8_t>((attr & mask.andMask) | mask.orMask);
  }
}

int ParamCount() { return g_parser.paramCount + 1; }

// A count or coordinate: missing or 0 means 1.
int CountParam(int index) {
  int value = index < ParamCount() ? g_parser.params[index] : 0;
  return value < 1 ? 1 : value;
}

void MoveCursorClamped(int col, int row) {
  MoveCursor(std::clamp(col, 0, kScreenCols - 1), std::clamp(row, 0, kScreenRows - 1));
}

void ClearToEndOfLine() {
  ScreenState& screen = Screen();
  for (int col = screen.cursorCol; col < kScreenCols; ++col)
    SetCell(col, screen.cursorRow, ' ', screen.textAttr);
}

void SetMode(bool on) {
  // Mode 7 is line wrap (ESC[=7h, also seen as ESC[?7h); ANSI.SYS's video
  // mode numbers have nothing to switch on a fixed 80 x 25 screen.
  for (int i = 0; i < ParamCount(); ++i)
    if (g_parser.params[i] == 7) g_parser.wrap = on;
}

void Dispatch(uint8_t final) {
  ScreenState& screen = Screen();
  if (g_parser.privateMark != 0 && final != 'h' && final != 'l') return;
  switch (final) {
    case 'H':
    case 'f':
      MoveCursorClamped(CountParam(1) - 1, CountParam(0) - 1);
      break;
    case 'A':
      MoveCursorClamped(screen.cursorCol, screen.cursorRow - CountParam(0));
      break;
    case 'B':
      MoveCursorClamped(screen.cursorCol, screen.cursorRow + CountParam(0));
      break;
    case 'C':
      MoveCursorClamped(screen.cursorCol + CountParam(0), screen.cursorRow);
      break;
    case 'D':
      MoveCursorClamped(screen.cursorCol - CountParam(0), screen.cursorRow);
      break;
    case 'J':
      if (g_parser.params[0] == 2) {
        ClearScreenCells(screen.textAttr);
        MoveCursor(0, 0);
      }
      break;
    case 'K':
      if (g_parser.params[0] == 0) ClearToEndOfLine();
      break;
    case 'm':
      for (int i = 0; i < ParamCount(); ++i) ApplySgrParam(g_parser.params[i]);
      break;
    case 's':
      g_parser.savedCol = screen.cursorCol;
      g_parser.savedRow = screen.cursorRow;
      break;
    case 'u':
      MoveCursor(g_parser.savedCol, g_parser.savedRow);
      break;
    case 'h':
      SetMode(true);
      break;
    case 'l':
      SetMode(false);
      break;
    default:
      // Everything else, the keyboard reassignment 'p' included, is ignored.
      break;
  }
}

void StartSequence() {
  g_parser.state = ParseState::kEscape;
  g_parser.paramCount = 0;
  std::fill(std::begin(g_parser.params), std::end(g_parser.params), 0);
  g_parser.privateMark = 0;
  g_parser.quote = 0;
  g_parser.sequenceBytes = 1;
}

void WriteText(uint8_t ch) {
  if (ch == kEsc) {
    StartSequence();
    return;
  }
  if (!ApplyConsoleControl(ch, g_parser.wrap)) PutCharAtCursor(ch, g_parser.wrap);
}

void CsiByte(uint8_t ch) {
  if (ch >= '0' && ch <= '9') {
    int& value = g_parser.params[g_parser.paramCount];
    value = std::min(value * 10 + (ch - '0'), kMaxParamValue);
  } else if (ch == ';') {
    // Parameters past the buffer are read into the last slot and lost.
    if (g_parser.paramCount < kMaxParams - 1) {
      ++g_parser.paramCount;
    } else {
      g_parser.params[g_parser.paramCount] = 0;
    }
  } else if (ch == '=' || ch == '?' || ch == '<' || ch == '>') {
    if (g_parser.privateMark == 0) g_parser.privateMark = static_cast<char>(ch);
  } else if (ch == '"' || ch == '\'') {
    g_parser.quote = static_cast<char>(ch);
    g_parser.state = ParseState::kQuoted;
  } else if (ch >= 0x20 && ch <= 0x3F) {
    // Intermediate bytes and ':' carry nothing ANSI.SYS knows.
  } else if (ch >= 0x40 && ch <= 0x7E) {
    g_parser.state = ParseState::kText;
    Dispatch(ch);
  } else if (ch == kEsc) {
    StartSequence();
  } else {
    // A control or an 80h-FFh byte cannot be part of a sequence: the
    // sequence is dropped and the byte is output as usual.
    g_parser.state = ParseState::kText;
    WriteText(ch);
  }
}

void FeedByte(uint8_t ch) {
  if (g_parser.state != ParseState::kText && ++g_parser.sequenceBytes > kMaxSequenceBytes) {
    g_parser.state = ParseState::kText;
  }
  switch (g_parser.state) {
    case ParseState::kText:
      WriteText(ch);
      break;
    case ParseState::kEscape:
      if (ch == '[') {
        g_parser.state = ParseState::kCsi;
      } else if (ch != kEsc) {
        // ESC before anything but '[' is dropped; the byte is output.
        g_parser.state = ParseState::kText;
        WriteText(ch);
      }
      break;
    case ParseState::kCsi:
      CsiByte(ch);
      break;
    case ParseState::kQuoted:
      if (ch == static_cast<uint8_t>(g_parser.quote)) g_parser.state = ParseState::kCsi;
      break;
  }
}

}  // namespace

// Bytes that are text in any run: everything but ESC and the controls the
// console acts on (BEL, BS, TAB, LF, CR).
constexpr std::array<bool, 256> kPlainText = [] {
  std::array<bool, 256> plain{};
  plain.fill(true);
  for (uint8_t ch : {kEsc, uint8_t{7}, uint8_t{8}, uint8_t{9}, uint8_t{10}, uint8_t{13}}) plain[ch] = false;
  return plain;
}();

bool PlainText(uint8_t ch) { return kPlainText[ch]; }

void AnsiWrite(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    if (g_parser.state == ParseState::kText) {
      // Text between sequences and controls goes to the screen a run at a time.
      size_t end = at;
      while (end < bytes.size() && PlainText(static_cast<uint8_t>(bytes[end]))) ++end;
      if (end > at) {
        PutTextAtCursor(bytes.substr(at, end - at), g_parser.wrap);
        at = end;
        continue;
      }
    }
    FeedByte(static_cast<uint8_t>(bytes[at++]));
  }
}

void ResetAnsiParser() { g_parser = AnsiParser{}; }

}  // namespace platform
