// Filling a screen from what the programs show: a terminal capture (UTF-8
// and SGR colours, as tmux prints a pane) read back into cells, and an ANSI
// file shown through the door's ANSI interpreter.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/terminal/console.h"
#include "tools/screen_picture.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kDefaultAttr = 0x07;  // light grey on black, the terminal's default colours
constexpr uint8_t kUnknownGlyph = '?';

// UTF-8 glyph to CP437 code: the renderer's table read backwards. The blank
// of 00h is left out so a space reads as 20h.
const std::map<std::string, uint8_t>& GlyphCodes() {
  static const std::map<std::string, uint8_t> codes = [] {
    std::map<std::string, uint8_t> table;
    for (int ch = 1; ch < 256; ++ch) table.emplace(platform::Cp437ToUtf8(static_cast<unsigned char>(ch)), ch);
    return table;
  }();
  return codes;
}

// ANSI colour order (red = 1, blue = 4) to PC order (blue = 1, red = 4).
uint8_t AnsiToPcColor(int ansi) {
  return static_cast<uint8_t>(((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2));
}

// The pen's colours as one attribute byte; bold is kept apart so that SGR 22
// can take it back from a foreground set as 30-37.
struct CapturePen {
  uint8_t attr = kDefaultAttr;
  bool bold = false;
  uint8_t Attr() const { return bold ? static_cast<uint8_t>(attr | 0x08) : attr; }
};

void SetForeground(CapturePen& pen, uint8_t color) {
  pen.attr = static_cast<uint8_t>((pen.attr & 0xF0) | color);
}
void SetBackground(CapturePen& pen, uint8_t color) {
  pen.attr = static_cast<uint8_t>((pen.attr & 0x0F) | (color << 4));
}

// Colours from the 256-colour palette's first 16 entries (tmux writes them
// as 38;5;n when a program asked so); others leave the colour alone.
void ApplyIndexedColor(CapturePen& pen, bool foreground, int index) {
  if (index < 0 || index > 15) return;
  auto color = static_cast<uint8_t>(AnsiToPcColor(index & 7) | (index & 8));
  if (foreground) {
    SetForeground(pen, color);
  } else {
    SetBackground(pen, color);
  }
}

// Pre: `params` are the numbers of one SGR sequence (an empty one is 0).
void ApplySgr(CapturePen& pen, const std::vector<int>& params) {
  for (size_t i = 0; i < params.size(); ++i) {
    int p = params[i];
    if (p == 0) {
      pen = CapturePen{};
    } else if (p == 1) {
      pen.bold = true;
    } else if (p == 22) {
      pen.bold = false;
    } else if (p >= 30 && p <= 37) {
      SetForeground(pen, AnsiToPcColor(p - 30));
    } else if (p == 39) {
      SetForeground(pen, kDefaultAttr & 0x0F);
    } else if (p >= 40 && p <= 47) {
      SetBackground(pen, AnsiToPcColor(p - 40));
    } else if (p == 49) {
      SetBackground(pen, kDefaultAttr >> 4);
    } else if (p >= 90 && p <= 97) {
      SetForeground(pen, static_cast<uint8_t>(AnsiToPcColor(p - 90) | 0x08));
    } else if (p >= 100 && p <= 107) {
      SetBackground(pen, static_cast<uint8_t>(AnsiToPcColor(p - 100) | 0x08));
    } else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
      ApplyIndexedColor(pen, p == 38, params[i + 2]);
      i += 2;
    }
  }
}

// Pre: `at` is just past ESC. Reads a CSI sequence, applies it when it is
// SGR (others are dropped) and returns the position after it.
size_t ReadEscape(std::string_view text, size_t at, CapturePen& pen) {
  if (at >= text.size() || text[at] != '[') return at;
  ++at;
  std::vector<int> params{0};
  while (at < text.size()) {
    char c = text[at++];
    if (c >= '0' && c <= '9') {
      if (params.back() < 100000) params.back() = params.back() * 10 + (c - '0');
    } else if (c == ';' || c == ':') {
      params.push_back(0);
    } else if (c >= 0x40 && c <= 0x7E) {
      if (c == 'm') ApplySgr(pen, params);
      break;
    }
  }
  return at;
}

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t GlyphLength(uint8_t lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

bool ReadTerminalCapture(std::string_view capture, platform::ScreenState& screen, std::string& error) {
  if (capture.empty()) {
    error = "the capture is empty";
    return false;
  }
  screen = platform::ScreenState{};
  const auto& codes = GlyphCodes();
  CapturePen pen;
  int row = 0, col = 0;
  size_t at = 0;
  while (at < capture.size() && row < platform::kScreenRows) {
    auto byte = static_cast<uint8_t>(capture[at]);
    if (byte == kEsc) {
      at = ReadEscape(capture, at + 1, pen);
      continue;
    }
    if (byte == '\n') {
      ++row;
      col = 0;
      ++at;
      continue;
    }
    size_t length = std::min(GlyphLength(byte), capture.size() - at);
    auto found = codes.find(std::string(capture.substr(at, length)));
    at += length;
    if (col < platform::kScreenCols) {
      screen.cells[row][col] = {found == codes.end() ? kUnknownGlyph : found->second, pen.Attr()};
    }
    ++col;
  }
  return true;
}

void ShowAnsiFile(std::string_view bytes, platform::ScreenState& screen) {
  platform::ResetScreen();
  platform::ResetAnsiParser();
  platform::AnsiWrite(bytes);
  screen = platform::Screen();
}
