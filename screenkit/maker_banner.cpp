/*
 * Draws a six-line framed block at the cursor, changing colours between frame, logo and text
 * within each middle line. It moves on with WriteLn instead of positioning, so it begins wherever
 * the cursor stands.
 */
#include "screenkit/maker_banner.h"

#include <string>

#include "screenkit/screen_primitives.h"
#include "screenkit/text_helpers.h"

namespace {

constexpr int kFrameColor = 7, kLogoColor = 1, kTextColor = 2, kBack = 0;
constexpr int kIndent = 12;
constexpr int kTextWidth = 40;

// "FW" in block letters of code page 437 (full, upper and lower halves).
const char* const kLogo[] = {
    "\xDB\xDF\xDF\xDF \xDB   \xDB",
    "\xDB\xDC\xDC  \xDB \xDC \xDB",
    "\xDB    \xDB\xDF \xDF\xDB",
    "\xDF    \xDF   \xDF",
};

const char* const kTexts[] = {
    "Frothwit - the beer-soaked quiz door",
    "FW_Util, the sysop's file utility",
    "Support: press F1 on any screen, and",
    "read README.md of your Frothwit copy",
};

// Blanks, logo, blanks and text: 2 + 10 + 2 + 40 = 54 cells between the borders. The rows in
// MakerBanner must add up to the same width or the right frame breaks; PadRight never shortens, so
// a text over 40 characters would push it out.
constexpr int kInnerWidth = 2 + 10 + 2 + kTextWidth;

void FrameLine(unsigned char left, unsigned char right) {
  SetColors(kFrameColor, kBack);
  WriteText(std::string(kIndent, ' ') + static_cast<char>(left) + std::string(kInnerWidth, '\xCD') +
            static_cast<char>(right));
}

}  // namespace

void MakerBanner() {
  FrameLine(0xC9, 0xBB);
  WriteLn();
  for (int i = 0; i < 4; ++i) {
    SetColors(kFrameColor, kBack);
    WriteText(std::string(kIndent, ' ') + "\xBA  ");
    SetColors(kLogoColor, kBack);
    WriteText(PadRight(kLogo[i], 10));
    SetColors(kTextColor, kBack);
    WriteText("  " + PadRight(kTexts[i], kTextWidth));
    SetColors(kFrameColor, kBack);
    WriteLn("\xBA");
  }
  FrameLine(0xC8, 0xBC);
}
