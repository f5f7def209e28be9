// The clock as both programs show and count it.
#pragma once

#include <string>

// True when the clock's second differs from the one seen at the previous
// call (by any caller: the remembered second is shared by the program).
// The first call answers true.
bool SecondTick();

// The time as HH:MM, 24-hour, e.g. "07:05".
std::string TimeStr();

// The time on a 12-hour clock in six characters: " 9:05a", "12:30p" (half
// past noon), "12:15a" (a quarter past midnight), "11:07p".
std::string Time12Str();

// Today's date as MM/DD/YYYY.
std::string DateStr();
