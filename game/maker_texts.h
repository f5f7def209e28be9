// Who made the door: the notice line shown beside the product line on the
// title line and in the bulletins, and the closing banner drawn at the end
// of every call.
#pragma once

#include <string>
#include <vector>

// The maker's notice line (31 characters), e.g. for the help text's
// product line + "   " + notice + ".".
const char* MakerNoticeLine();

// The closing banner for ANSI callers: six lines, each written with
// DoorWriteLn after the screen has been cleared to black. A framed box,
// indented with cursor-forward sequences; the last line ends with
// "\033[0m\033[255D".
std::vector<std::string> MakerBannerAnsiLines();

// The same box for plain callers: six lines of exactly 60 characters of
// code page 437, each to be centred with DoorCenterLn.
std::vector<std::string> MakerBannerPlainLines();
