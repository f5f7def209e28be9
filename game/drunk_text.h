// The drunk-text effect: what the player must read is garbled in proportion
// to the beers drunk today, and the menu says how drunk the player is.
#pragma once

#include <string>
#include <string_view>

// A copy of the text (at most 255 characters) in which each position, blanks
// included, is replaced with chance floor(2.5 x beers) / 100 by one of the
// characters '@' to 'W'. Uses the programs' one random generator.
std::string GarbleText(std::string_view text, int beers);

// The phrase written after "You are " on the menu.
const char* SobrietyWord(int beers);

// The garbled copy for the current player's beers today, written with
// DoorWrite (and a line end).
void DrunkWrite(std::string_view text);
void DrunkWriteLn(std::string_view text);
