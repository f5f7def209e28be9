// The opening cartoon the caller sees before play: a drinker asking for the
// toilet, "SEX & FROTHwit..." in block letters, foaming beer mugs, a second
// drinker about to be sick and the sound words around them, on rows 3 to 20.
#pragma once

#include <string>
#include <vector>

constexpr int kIntroFirstRow = 3;  // 1-based screen rows the cartoon covers
constexpr int kIntroLastRow = 20;

// The ANSI form as the door sends it, one DoorWrite per piece. The first
// piece clears the screen to black; every piece is at most 81 characters,
// every piece but the first begins with "\033[u" and every piece but the
// last ends with "\033[s", so each carries on where the previous one
// stopped; the last ends with "\033[255D" (cursor to column 1 of row 20).
std::vector<std::string> IntroCartoonAnsiPieces();

// The plain form: the same picture as 18 lines of code page 437 characters
// without colour (no trailing blanks, none longer than 79 characters).
std::vector<std::string> IntroCartoonPlainLines();
