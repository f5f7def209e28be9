/*
 * Supplies the maker's notice and builds the closing banner, once with ANSI colours and once
 * plain. Both forms put the same logo and words, padded to fixed widths, into the same double-line
 * frame, so a change to the tables shows in both.
 */
#include "game/maker_texts.h"

#include <string_view>

namespace {

constexpr int kBoxWidth = 60;
// The 58 columns inside the frame are 2 blanks, 9 for the logo, 2 more blanks and 45 for the
// words.
constexpr int kInnerWidth = kBoxWidth - 2;
constexpr std::string_view kIndent = "\033[10C";  // centres the 60-column box

// Inside the frame: a small "FW" logo in half blocks beside four lines of
// words, two blanks on either side of each.
constexpr int kLogoWidth = 9;
// Each octal escape is one code page 437 byte and one column, so the length of a string is its
// width on screen.
constexpr std::string_view kLogo[4] = {
    "\333\337\337 \333   \333",
    "\333\337  \333 \333 \333",
    "\337    \337 \337 ",
    "",
};
constexpr std::string_view kWords[4] = {
    "FROTHWIT - the quiz door with a head on it",
    "Brewed and bottled by the Frothwit team",
    "Thanks for playing.  Come back tomorrow!",
    "Pace yourself, and get home safely!",
};

std::string Padded(std::string_view text, size_t width) {
  std::string out(text);
  // A longer text is returned uncut and would push the right edge of the frame out.
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::string Repeat(std::string_view text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

}  // namespace

const char* MakerNoticeLine() { return "Copyright (C) the Frothwit team"; }

std::vector<std::string> MakerBannerAnsiLines() {
  const std::string frame = "\033[0;33m";
  const std::string rule = Repeat("\315", kInnerWidth);
  std::vector<std::string> lines;
  lines.push_back(std::string(kIndent) + frame + "\311" + rule + "\273");
  // The logo in bright yellow, the words in white, cyan and green.
  const char* const textColor[4] = {"\033[1;37m", "\033[0;36m", "\033[0;36m", "\033[1;32m"};
  for (int i = 0; i < 4; ++i) {
    // The frame colour is set again before the right edge, as the colour of the words is still in
    // force there.
    lines.push_back(std::string(kIndent) + frame + "\272  " + "\033[1;33m" + Padded(kLogo[i], kLogoWidth) +
                    "  " + textColor[i] + Padded(kWords[i], kInnerWidth - 4 - kLogoWidth) + frame + "\272");
  }
  // Resets the colours and moves the cursor back to column 1 for whatever is written next.
  lines.push_back(std::string(kIndent) + frame + "\310" + rule + "\274" + "\033[0m\033[255D");
  return lines;
}

std::vector<std::string> MakerBannerPlainLines() {
  const std::string rule = Repeat("\315", kInnerWidth);
  std::vector<std::string> lines;
  lines.push_back("\311" + rule + "\273");
  for (int i = 0; i < 4; ++i)
    lines.push_back("\272  " + Padded(kLogo[i], kLogoWidth) + "  " +
                    Padded(kWords[i], kInnerWidth - 4 - kLogoWidth) + "\272");
  lines.push_back("\310" + rule + "\274");
  return lines;
}
