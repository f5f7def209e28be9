// Small text helpers. Texts are code page 437 byte strings of at most 255
// characters; every helper returns a new text of at most 255.
#pragma once

#include <string>
#include <string_view>

constexpr size_t kMaxTextLength = 255;

// a-z upper-cased, every other byte (letters above 127 too) unchanged; the
// argument is replaced by the result as well.
std::string UpperStr(std::string& text);

// A letter after a blank (or at the start) upper-cased, every other capital
// A-Z lower-cased. Only the blank starts a word: "JOHN o'NEIL-SMITH" gives
// "John O'neil-smith".
std::string ProperName(std::string_view text);
// The same into `out` (room for kMaxTextLength characters); its length.
size_t ProperNameTo(std::string_view text, char* out);

// Blanks appended until the text is at least `width` (0-255) long; never
// shortened.
std::string PadRight(std::string_view text, int width);

// The picture mask with its input positions (blanks) filled from the text in
// order: "_" shows a blank and takes no text character, any other mask
// character stays; input positions past the text show blanks, text past the
// last input position is dropped. "12251994" in "  /  /    " is "12/25/1994".
std::string FillMask(std::string_view text, std::string_view mask);
